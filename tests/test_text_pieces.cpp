// Text in the editor's two gap pieces: every slice, copy and view must give
// the bytes the whole text holds there, whether the range lies before the
// gap, after it, ends or starts on it, or straddles it, and whichever piece
// is empty.

#include "text_pieces.h"

#include <QtTest>

namespace {

// The pieces as the test sees them: "ab|cd" with '|' the gap.
QString shown(const TextPieces &pieces)
{
    QString out;
    for (const QByteArrayView piece : pieces) {
        if (!out.isEmpty())
            out += u'|';
        out += QString::fromLatin1(piece);
    }
    return out;
}

} // namespace

class TestTextPieces : public QObject {
    Q_OBJECT

private slots:
    void pieces_data();
    void pieces();
    void ranges_data();
    void ranges();
};

void TestTextPieces::pieces_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");

    QTest::newRow("both empty") << QByteArray() << QByteArray() << 0 << QString();
    QTest::newRow("first only") << QByteArray("abc") << QByteArray() << 1 << QStringLiteral("abc");
    QTest::newRow("second only") << QByteArray() << QByteArray("abc") << 1 << QStringLiteral("abc");
    QTest::newRow("two") << QByteArray("ab") << QByteArray("cde") << 2 << QStringLiteral("ab|cde");
}

// Empty pieces are dropped, so that a reader never sees one, and byte access
// crosses the gap.
void TestTextPieces::pieces()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, count);
    QFETCH(QString, shown);

    const TextPieces pieces(first, second);
    const QByteArray whole = first + second;
    QCOMPARE(pieces.count(), count);
    QCOMPARE(pieces.isEmpty(), count == 0);
    QCOMPARE(::shown(pieces), shown);
    QCOMPARE(pieces.size(), whole.size());
    QByteArray read;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        read += pieces.at(i);
    QCOMPARE(read, whole);
    QCOMPARE(pieces.toByteArray(), whole);
}

void TestTextPieces::ranges_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("slice"); // the slice's pieces, '|' at the gap
    QTest::addColumn<bool>("inPlace");  // view() needs no copy

    // "abc" before the gap, "defg" after it.
    const QByteArray a = "abc";
    const QByteArray b = "defg";
    QTest::newRow("before the gap") << a << b << 0 << 2 << QStringLiteral("ab") << true;
    QTest::newRow("up to the gap") << a << b << 1 << 3 << QStringLiteral("bc") << true;
    QTest::newRow("from the gap") << a << b << 3 << 5 << QStringLiteral("de") << true;
    QTest::newRow("after the gap") << a << b << 4 << 7 << QStringLiteral("efg") << true;
    QTest::newRow("across the gap") << a << b << 2 << 4 << QStringLiteral("c|d") << false;
    QTest::newRow("the whole text") << a << b << 0 << 7 << QStringLiteral("abc|defg") << false;
    QTest::newRow("empty at the start") << a << b << 0 << 0 << QString() << true;
    QTest::newRow("empty at the gap") << a << b << 3 << 3 << QString() << true;
    QTest::newRow("empty at the end") << a << b << 7 << 7 << QString() << true;
    QTest::newRow("one byte each side") << QByteArray("x") << QByteArray("y") << 0 << 2 << QStringLiteral("x|y")
                                        << false;
    QTest::newRow("empty first piece") << QByteArray() << b << 1 << 3 << QStringLiteral("ef") << true;
    QTest::newRow("empty second piece") << a << QByteArray() << 1 << 3 << QStringLiteral("bc") << true;
    QTest::newRow("no text") << QByteArray() << QByteArray() << 0 << 0 << QString() << true;
}

void TestTextPieces::ranges()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, slice);
    QFETCH(bool, inPlace);

    const TextPieces pieces(first, second);
    const QByteArray expected = (first + second).mid(from, to - from);

    // A slice stays in place: its pieces point into the originals.
    const TextPieces part = pieces.slice(from, to);
    QCOMPARE(shown(part), slice);
    QCOMPARE(part.size(), expected.size());
    const auto inside = [](QByteArrayView piece, const QByteArray &bytes) {
        return piece.data() >= bytes.constData() && piece.data() + piece.size() <= bytes.constData() + bytes.size();
    };
    for (const QByteArrayView piece : part)
        QVERIFY2(inside(piece, first) || inside(piece, second), "a slice's piece lies outside the text");

    // A copy is appended to what the buffer held.
    QByteArray copied = "<";
    pieces.appendTo(copied, from, to);
    QCOMPARE(copied, "<" + expected);

    // A view is in place when it can be; otherwise the buffer's old bytes
    // are replaced by the range's.
    QByteArray buffer = "stale bytes";
    const QByteArrayView view = pieces.view(from, to, buffer);
    QCOMPARE(view.toByteArray(), expected);
    QCOMPARE(view.isEmpty() || view.data() != buffer.constData(), inPlace);
    if (!inPlace)
        QCOMPARE(buffer, expected);
}

QTEST_APPLESS_MAIN(TestTextPieces)
#include "test_text_pieces.moc"
