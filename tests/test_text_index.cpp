// The index between byte positions of UTF-8 text and UTF-16 offsets, against
// QString's own counting of the same text: every offset, position and the
// count, once built and after inserts and removals at and across the edges of
// its blocks, with the text read in two pieces around a gap as the editor
// holds it.

#include "text_index.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// A text in two parts around a gap, cut wherever the gap falls (inside a
// character too); counts the bytes the index reads.
class GapText : public TextIndex::Source {
public:
    QByteArray bytes;
    qint64 gap = 0;
    mutable qint64 read = 0;

    qint64 length() const override { return bytes.size(); }
    TextPieces pieces(qint64 from, qint64 to) const override
    {
        read += to - from;
        const QByteArrayView all(bytes);
        if (gap <= from || gap >= to)
            return all.sliced(from, to - from);
        return TextPieces(all.sliced(from, gap - from), all.sliced(gap, to - gap));
    }

    // The edits as the editor tells them: an insertion once its bytes are
    // in, a removal while they are still there.
    bool insert(TextIndex &index, qint64 at, const QByteArray &inserted, qint64 *offset = nullptr)
    {
        bytes.insert(at, inserted);
        gap = at + inserted.size();
        return index.inserted(at, inserted, offset);
    }
    void remove(TextIndex &index, qint64 at, qint64 length)
    {
        index.removing(at, length);
        bytes.remove(at, length);
        gap = at;
    }
};

bool startsCharacter(const QByteArray &bytes, qsizetype at)
{
    return at >= bytes.size() || (static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80;
}

// The byte positions where characters start, the end included.
QList<qsizetype> characterStarts(const QByteArray &bytes)
{
    QList<qsizetype> starts;
    for (qsizetype at = 0; at <= bytes.size(); ++at)
        if (startsCharacter(bytes, at))
            starts << at;
    return starts;
}

// Empty when the index answers as QString counts; otherwise the first
// difference.
QString mismatch(TextIndex &index, const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (index.characterCount() != text.size())
        return QStringLiteral("count %1, QString %2").arg(index.characterCount()).arg(text.size());
    for (const qsizetype at : characterStarts(bytes)) {
        const qsizetype expected = QString::fromUtf8(bytes.left(at)).size();
        if (index.offsetAt(at) != expected)
            return QStringLiteral("offsetAt(%1) %2, QString %3").arg(at).arg(index.offsetAt(at)).arg(expected);
    }
    for (qsizetype offset = 0; offset <= text.size() + 1; ++offset) {
        // The character that holds the unit: a pair from its first half.
        const bool inPair = offset < text.size() && text.at(offset).isLowSurrogate();
        const qsizetype start = std::min(offset, text.size()) - (inPair ? 1 : 0);
        const qsizetype expected = text.left(start).toUtf8().size();
        bool gotInPair = !inPair;
        const qint64 got = index.positionAt(offset, &gotInPair);
        if (got != expected || gotInPair != inPair)
            return QStringLiteral("positionAt(%1) %2%3, QString %4%5")
                .arg(offset)
                .arg(got)
                .arg(gotInPair ? QStringLiteral(" in a pair") : QString())
                .arg(expected)
                .arg(inPair ? QStringLiteral(" in a pair") : QString());
    }
    return {};
}

// Lines of every kind of character: ASCII, Cyrillic, three-byte, four-byte
// (surrogate pairs in UTF-16), CR LF.
const QString kMixed = QStringLiteral("ab Ёж\r\n№ 中 — 😀𝄞x\r\n\r\nя🎉\r\nend");

} // namespace

class TestTextIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builtFromTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("blockBytes");
        QTest::addColumn<int>("gap"); // in bytes; -1 the middle
        QTest::newRow("empty") << QString() << 8 << 0;
        QTest::newRow("ASCII, several blocks") << QStringLiteral("The quick brown fox jumps over the lazy dog.") << 8 << -1;
        QTest::newRow("Cyrillic, blocks cut letters") << QStringLiteral("Съешь же ещё этих мягких булок") << 5 << -1;
        QTest::newRow("three-byte, blocks cut them") << QStringLiteral("№€—中文字") << 4 << -1;
        QTest::newRow("surrogate pairs, blocks cut them") << QStringLiteral("😀𝄞🎉😀x😀") << 3 << -1;
        QTest::newRow("CR LF lines") << QStringLiteral("\r\n\r\nline\r\n\r\nlast\r\n") << 4 << 5;
        QTest::newRow("mixed, gap inside a pair") << kMixed << 7 << int(QStringLiteral("ab Ёж\r\n№ 中 — 😀").toUtf8().size()) - 2;
        QTest::newRow("mixed, one block") << kMixed << 64 * 1024 << 3;
        QTest::newRow("mixed, a block a byte") << kMixed << 1 << -1;
    }
    void builtFromTheText()
    {
        QFETCH(QString, text);
        QFETCH(int, blockBytes);
        QFETCH(int, gap);
        GapText source;
        source.bytes = text.toUtf8();
        source.gap = gap < 0 ? source.bytes.size() / 2 : gap;
        TextIndex index(source, blockBytes);
        const QString wrong = mismatch(index, source.bytes);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The text's own block size, over a text of many blocks: the offsets
    // either side of every block edge.
    void blockEdgesOfALongText()
    {
        GapText source;
        for (int i = 0; source.bytes.size() < 5 * TextIndex::kBlockBytes; ++i)
            source.bytes += (QString::number(i) + kMixed).toUtf8();
        source.gap = source.bytes.size() / 3;
        TextIndex index(source);
        const QString text = QString::fromUtf8(source.bytes);
        QCOMPARE(index.characterCount(), qint64(text.size()));
        // QString's offset of each character start, counted along once
        // rather than a prefix decoded per position.
        QList<qint64> offsetOfByte(source.bytes.size() + 1, -1);
        qsizetype byte = 0;
        for (qsizetype unit = 0; unit < text.size();) {
            offsetOfByte[byte] = unit;
            const qsizetype units = text.at(unit).isHighSurrogate() ? 2 : 1;
            byte += QStringView(text).sliced(unit, units).toUtf8().size();
            unit += units;
        }
        QCOMPARE(byte, source.bytes.size());
        offsetOfByte[byte] = text.size();
        int probes = 0;
        for (qint64 edge = 0; edge <= source.bytes.size(); edge += TextIndex::kBlockBytes) {
            for (qint64 at = std::max<qint64>(0, edge - 6); at <= std::min<qint64>(source.bytes.size(), edge + 6); ++at) {
                if (offsetOfByte[at] < 0)
                    continue;
                QCOMPARE(index.offsetAt(at), offsetOfByte[at]);
                QCOMPARE(index.positionAt(offsetOfByte[at]), at);
                ++probes;
            }
        }
        QVERIFY(probes > 5 * 4);
    }

    // One edit on a text of several small blocks, at every character start:
    // the index follows it without counting the text again.
    void oneEditAnywhere_data()
    {
        QTest::addColumn<QByteArray>("inserted"); // empty: a removal
        QTest::addColumn<int>("removedCharacters");
        QTest::newRow("insert ASCII") << QByteArray("x") << 0;
        QTest::newRow("insert Cyrillic") << QStringLiteral("ж").toUtf8() << 0;
        QTest::newRow("insert three-byte") << QStringLiteral("№").toUtf8() << 0;
        QTest::newRow("insert a pair") << QStringLiteral("😀").toUtf8() << 0;
        QTest::newRow("insert CR LF") << QByteArray("\r\n") << 0;
        QTest::newRow("insert past twice a block") << QStringLiteral("длинная 😀 вставка, line\r\n").toUtf8() << 0;
        QTest::newRow("remove one character") << QByteArray() << 1;
        QTest::newRow("remove three, across an edge") << QByteArray() << 3;
        QTest::newRow("remove a block's worth") << QByteArray() << 8;
        QTest::newRow("remove most of the text") << QByteArray() << 30;
    }
    void oneEditAnywhere()
    {
        QFETCH(QByteArray, inserted);
        QFETCH(int, removedCharacters);
        constexpr int kBlock = 8;
        const QByteArray start = kMixed.toUtf8();
        const QList<qsizetype> starts = characterStarts(start);
        for (qsizetype i = 0; i < starts.size(); ++i) {
            if (!inserted.isEmpty() || i + removedCharacters < starts.size()) {
                GapText source;
                source.bytes = start;
                TextIndex index(source, kBlock);
                QCOMPARE(index.characterCount(), qint64(QString::fromUtf8(start).size()));
                source.read = 0;
                const qsizetype at = starts[i];
                if (inserted.isEmpty()) {
                    // The bytes that leave, counted as they go.
                    const qsizetype removed = starts[i + removedCharacters] - at;
                    source.remove(index, at, removed);
                    QCOMPARE(source.read, qint64(removed));
                } else {
                    // Counted from the start of its block only.
                    qint64 offset = -1;
                    QVERIFY(source.insert(index, at, inserted, &offset));
                    QCOMPARE(offset, qint64(QString::fromUtf8(start.left(at)).size()));
                    QVERIFY2(source.read <= kBlock, qPrintable(QString::number(source.read)));
                }
                const QString wrong = mismatch(index, source.bytes);
                QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("at %1: %2").arg(at).arg(wrong)));
            }
        }
    }

    // Many edits in a row, at random character starts, questions between
    // them: blocks grow, split, empty and join, and the answers stay QString's.
    void editsInARow()
    {
        GapText source;
        source.bytes = (kMixed + kMixed).toUtf8();
        TextIndex index(source, 16);
        QRandomGenerator random(20240611);
        const QList<QByteArray> pieces = {"q", QStringLiteral("ё").toUtf8(), QStringLiteral("𝄞").toUtf8(), "\r\n",
                                          QStringLiteral("Ёлка 😀 № ").repeated(6).toUtf8()};
        for (int step = 0; step < 300; ++step) {
            const QList<qsizetype> starts = characterStarts(source.bytes);
            const qsizetype i = random.bounded(int(starts.size()));
            if (random.bounded(2) == 0 || starts.size() < 4) {
                QVERIFY(source.insert(index, starts[i], pieces[random.bounded(int(pieces.size()))]));
            } else {
                const qsizetype j = std::min<qsizetype>(starts.size() - 1, i + random.bounded(12));
                source.remove(index, starts[i], starts[j] - starts[i]);
            }
            if (step % 3 == 0) {
                const QString wrong = mismatch(index, source.bytes);
                QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(wrong)));
            }
        }
    }

    // An index that did not hold the text as it was (never asked, dropped,
    // or a change it was not told of) says so and counts afresh.
    void missedChangesAreCountedAfresh()
    {
        GapText source;
        source.bytes = kMixed.toUtf8();
        TextIndex index(source, 8);
        // Never built: nothing to follow.
        QVERIFY(!source.insert(index, 0, "Ж"));
        QVERIFY(mismatch(index, source.bytes).isEmpty());
        // A change behind its back, then one it is told of.
        source.bytes.append("𝄞");
        QVERIFY(!source.insert(index, 2, "ы"));
        QVERIFY(mismatch(index, source.bytes).isEmpty());
        // A change of the same length behind its back ("Ж" for "ab", one
        // unit more) goes unseen: the index trusts its length until dropped.
        const qint64 count = index.characterCount();
        QVERIFY(source.bytes.startsWith("Ж"));
        source.bytes.replace(0, 2, "ab");
        QCOMPARE(index.characterCount(), count);
        index.drop();
        QCOMPARE(index.characterCount(), count + 1);
        QVERIFY(mismatch(index, source.bytes).isEmpty());
    }
};

QTEST_MAIN(TestTextIndex)
#include "test_text_index.moc"
