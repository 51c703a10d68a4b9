/*
 * Checks two things about long lines. First, that LineLength gives the longest line's length in
 * bytes, however the bytes are split into pieces, counting CR LF, lone LF and lone CR as line ends
 * and leaving out a byte-order mark, with UTF-16 measured in whole code units. Second, that
 * LoadDocument refuses a file with a line longer than kMaxLineBytes before filling the box, and
 * stops reading once it sees that line. The helpers build the test bytes: UTF-16 without a mark,
 * one long non-ASCII line, and runs of short CR LF lines.
 */
#include "document_io.h"
#include "fake_toolkit.h"
#include "line_length.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

constexpr qint64 kMiB = 1 << 20;

// Writes each UTF-16 code unit as two bytes, high byte first when bigEndian, and adds no mark. For
// example, U+010A gives 01 0A big-endian and 0A 01 little-endian, so a stray LF byte appears in
// both.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        bytes[2 * i + (bigEndian ? 0 : 1)] = char(unit >> 8);
        bytes[2 * i + (bigEndian ? 1 : 0)] = char(unit & 0xFF);
    }
    return bytes;
}

// Bytes of a line of text that is not ASCII alone, without a line break in it.
QByteArray lineOf(qint64 bytes)
{
    const QByteArray word("\xcf\xf0\xe8\xe2\xe5\xf2 text "); // "Привет text " in Windows-1251
    // Repeats the 12-byte word enough times to cover the length, then cuts it to exactly that
    // length. For 80 bytes: 80/12+1 = 7 copies make 84 bytes, cut to 80. The word holds no CR or
    // LF, so the result is one line.
    QByteArray line = word.repeated(bytes / word.size() + 1);
    line.truncate(bytes);
    return line;
}

QByteArray linesOf(qint64 bytes)
{
    // Each line is 82 bytes: 80 of text plus CR LF. The cut can end the last line partway through,
    // or between its CR and LF.
    QByteArray line = lineOf(80) + "\r\n";
    QByteArray lines = line.repeated(bytes / line.size() + 1);
    lines.truncate(bytes);
    return lines;
}

} // namespace

class TestLineLength : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The longest line of bytes fed in pieces, whatever falls where.
    void longest_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("encoding"); // -1: none given
        QTest::addColumn<qint64>("longest");
        const int none = -1;
        const int le = int(Encoding::Utf16Le);
        const int be = int(Encoding::Utf16Be);
        const int cp1251 = int(Encoding::Windows1251);
        // With no bytes at all there is no line, so the longest is 0.
        QTest::newRow("nothing") << QList<QByteArray>{} << none << qint64(0);
        QTest::newRow("one line without an end") << QList<QByteArray>{"abcde"} << none << qint64(5);
        QTest::newRow("CR LF lines, the longest in the middle") << QList<QByteArray>{"ab\r\nabcd\r\nabc\r\n"} << none << qint64(4);
        QTest::newRow("lone LF and lone CR end lines too") << QList<QByteArray>{"abc\ndefg\rhi"} << none << qint64(4);
        // The lines are abcd, an empty line after the lone LF, ab ended by a lone CR, an empty
        // line ended by CR LF, then abc; the longest is 4.
        QTest::newRow("CR LF, a lone LF, a lone CR, CR LF") << QList<QByteArray>{"abcd\r\n\nab\r\r\nabc"} << none << qint64(4);
        QTest::newRow("LF CR is two ends") << QList<QByteArray>{"abc\n\rdefgh"} << none << qint64(5);
        QTest::newRow("the last line, unended, is the longest") << QList<QByteArray>{"ab\r\nabcdef"} << none << qint64(6);
        // abcdefg runs across four pieces and is counted as one 7-byte line.
        QTest::newRow("a line spread across pieces") << QList<QByteArray>{"x\nab", "cd", "ef", "g\r\nh"} << none << qint64(7);
        QTest::newRow("CR LF split across pieces") << QList<QByteArray>{"abc\r", "\nabcde\r", "\nab"} << none << qint64(5);
        QTest::newRow("a piece that is one line end") << QList<QByteArray>{"abc", "\n", "de"} << none << qint64(3);
        QTest::newRow("one byte a piece") << QList<QByteArray>{"a", "b", "\r", "\n", "c", "d", "e"} << none << qint64(3);
        QTest::newRow("empty lines only") << QList<QByteArray>{"\r\n\r\n\n\r"} << none << qint64(0);
        QTest::newRow("NUL bytes are part of the line") << QList<QByteArray>{QByteArray(9, '\0') + "\n"} << none << qint64(9);
        QTest::newRow("LF only, long lines: every LF found") << QList<QByteArray>{QByteArray(100, 'a') + "\n" + QByteArray(300, 'b') + "\n" + QByteArray(200, 'c')} << none << qint64(300);
        QTest::newRow("a UTF-8 mark is no part of the line") << QList<QByteArray>{"\xEF\xBB\xBF" "abcd"} << none << qint64(4);
        QTest::newRow("a UTF-8 mark cut across pieces") << QList<QByteArray>{"\xEF", "\xBB", "\xBF" "ab\nc"} << none << qint64(2);
        // Ċ (U+010A), ഊ (U+0D0A) and ਊ (U+0A0A) hold the bytes of LF and CR: no line ends in UTF-16.
        const QString tricky = QStringLiteral("Ċഊਊ\u0D0D");
        // The mark is not counted. The four tricky characters are 4 code units, or 8 bytes; the CR
        // LF after them are code units too, so they end the line.
        QTest::newRow("UTF-16 LE by its mark") << QList<QByteArray>{"\xFF\xFE" + utf16(tricky + QStringLiteral("\r\nab"), false)} << none << qint64(8);
        QTest::newRow("UTF-16 BE by its mark") << QList<QByteArray>{"\xFE\xFF" + utf16(QStringLiteral("ab\n") + tricky, true)} << none << qint64(8);
        // With no mark, the given encoding decides: tricky plus "a" is 5 units, or 10 bytes, and
        // then CR ends the line.
        QTest::newRow("UTF-16 LE given, no mark") << QList<QByteArray>{utf16(tricky + QStringLiteral("a\rb"), false)} << le << qint64(10);
        QTest::newRow("UTF-16 BE given, with its mark") << QList<QByteArray>{"\xFE\xFF" + utf16(tricky, true)} << be << qint64(8);
        // After the mark the little-endian units are a, b, CR and c, each split across pieces; the
        // line "ab" is 4 bytes.
        QTest::newRow("UTF-16 code units cut across pieces")
            << QList<QByteArray>{"\xFF", "\xFE" "a", QByteArray("\0b", 2), QByteArray("\0\r", 2), QByteArray("\0c\0", 3)} << none << qint64(4);
        // Read as Windows-1251, the two mark bytes are text, so they add to the four bytes of
        // "ab": 6.
        QTest::newRow("UTF-16 mark of a file read as Windows-1251 is text")
            << QList<QByteArray>{"\xFF\xFE" + utf16(QStringLiteral("ab"), false)} << cp1251 << qint64(6);
        QTest::newRow("a UTF-16 mark alone") << QList<QByteArray>{"\xFF\xFE"} << none << qint64(0);
        // "ab" could begin a mark but does not match one, so both bytes count as text.
        QTest::newRow("two bytes, no mark yet") << QList<QByteArray>{"ab"} << none << qint64(2);
    }
    void longest()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, encoding);
        QFETCH(qint64, longest);
        // No encoding given leaves LineLength to judge from a mark, if there is one.
        LineLength lines(encoding < 0 ? std::nullopt : std::optional(Encoding(encoding)));
        for (const QByteArray &piece : pieces)
            lines.feed(piece);
        QCOMPARE(lines.longest(), longest);
    }

    // Opening a file: one with a line longer than the editor shows is
    // refused while it is first read, naming the file and the limit, and
    // leaves the box as it was; up to the limit it is read whole.
    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("encoding"); // -1: guessed
        QTest::addColumn<bool>("refused");
        const int none = -1;
        const qint64 limit = kMaxLineBytes;
        QTest::newRow("one line over the limit") << lineOf(limit + 1) << none << true;
        QTest::newRow("one line at the limit") << lineOf(limit) << none << false;
        QTest::newRow("at the limit, with its CR LF") << lineOf(limit) + "\r\n" << none << false;
        QTest::newRow("over the limit after many lines, starting mid-piece")
            << linesOf(kMiB + 1000) + "\n" + lineOf(limit + 1) + "\r\nend" << none << true;
        QTest::newRow("at the limit between lines, starting mid-piece")
            << linesOf(kMiB + 1000) + "\n" + lineOf(limit) + "\r\nend" << none << false;
        QTest::newRow("CR LF split across pieces, then a line at the limit")
            << lineOf(kMiB - 1) + "\r\n" + lineOf(limit) << none << false;
        QTest::newRow("CR at the end of a piece, then a line over the limit")
            << lineOf(kMiB - 1) + "\r" + lineOf(limit + 1) << none << true;
        QTest::newRow("lines at the limit ended by lone CR and lone LF")
            << lineOf(limit) + "\r" + lineOf(limit) + "\n" + lineOf(limit) << none << false;
        QTest::newRow("many lines of normal length") << linesOf(6 * kMiB) << none << false;
        QTest::newRow("Windows-1251 given, over the limit") << lineOf(limit + 1) << int(Encoding::Windows1251) << true;
        // In UTF-16 the limit is the line's bytes in the file, a code unit two of them.
        const QByteArray unitsAtLimit = utf16(QStringLiteral("Ċഊਊ абв ").repeated(int(limit / 18)), false);
        QTest::newRow("UTF-16 LE, bytes of LF and CR in the characters, at the limit")
            << QByteArray("\xFF\xFE") + unitsAtLimit + utf16(QString((limit - unitsAtLimit.size()) / 2, u'x'), false)
            << none << false;
        QTest::newRow("UTF-16 LE given, over the limit by one code unit")
            << utf16(QStringLiteral("a").repeated(int(limit / 2 + 1)), false) << int(Encoding::Utf16Le) << true;
        QTest::newRow("UTF-16 LE given, many lines with the bytes of LF in them")
            << utf16((QStringLiteral("Ċ").repeated(40) + QStringLiteral("\r\n")).repeated(int(3 * kMiB / 84)), false)
            << int(Encoding::Utf16Le) << false;
    }
    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, encoding);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("line.txt"));
        writeFile(path, file);
        MemoryTextBox box;
        // Nonempty text that a refused load must leave in place.
        box.setText("kept");
        const LoadResult result =
            LoadDocument(path, box, {}, encoding < 0 ? std::nullopt : std::optional(Encoding(encoding)));
        if (refused) {
            QCOMPARE(result.status, LoadResult::Status::LineTooLong);
            QCOMPARE(box.loads, 0);
            QCOMPARE(box.text(), QByteArray("kept"));
        } else {
            QCOMPARE(result.status, LoadResult::Status::Read);
            QCOMPARE(box.loads, 1);
            // A read load must fill the box once, with the file decoded in the encoding the load
            // reports.
            QCOMPARE(box.text(), ReadDocumentText(file, result.format.encoding));
        }
    }

    // Refused as soon as the long line is seen: the rest of the file is not read.
    void refusedBeforeTheRestIsRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.txt"));
        const QByteArray file = lineOf(kMaxLineBytes + 1) + "\r\n" + linesOf(16 * kMiB);
        writeFile(path, file);
        MemoryTextBox box;
        qint64 furthest = 0;
        // The callback records the last progress value and returns true, so nothing but the long
        // line can stop the load.
        const LoadResult result = LoadDocument(path, box, [&](qint64 done) { return furthest = done, true; });
        QCOMPARE(result.status, LoadResult::Status::LineTooLong);
        // The first pass is the first half of the progress: it stopped in the
        // piece that took the line past the limit.
        QVERIFY2(furthest <= (kMaxLineBytes + kMiB) / 2, qPrintable(QString::number(furthest)));
        QCOMPARE(box.loads, 0);
    }
};

QTEST_GUILESS_MAIN(TestLineLength)
#include "test_line_length.moc"
