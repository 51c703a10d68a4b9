#include "codec.h"
#include "document_io.h"
#include "encoding.h"
#include "fake_toolkit.h"
#include "utf8.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <utility>

// Remembers the size a load announced before it began.
struct SizedBox : MemoryTextBox {
    qsizetype announced = -1;
    void beginLoad(qsizetype bytes) override
    {
        announced = bytes;
        MemoryTextBox::beginLoad(bytes);
    }
};

// The bytes of the CR LF the line-by-line format gave the file's open last
// line: the load announces the measured text and room for it.
qsizetype addedLineEnd(const LoadResult &read, const QByteArray &file)
{
    return IsLineByLineFormat(read.format) && !file.isEmpty() && !read.format.finalLineEnd ? 2 : 0;
}

class TestCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyByteSurvivesRoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QByteArray utf8 = cp1251::toUtf8(all);
        QByteArray back;
        QVERIFY(!cp1251::fromUtf8(utf8, back).has_value());
        QCOMPARE(back, all);
        QCOMPARE(cp1251::toQString(all), QString::fromUtf8(utf8));
    }

    void knownCharacters_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("character");
        QTest::newRow("А") << 0xC0 << QStringLiteral("А");
        QTest::newRow("я") << 0xFF << QStringLiteral("я");
        QTest::newRow("Ё") << 0xA8 << QStringLiteral("Ё");
        QTest::newRow("ё") << 0xB8 << QStringLiteral("ё");
        QTest::newRow("№") << 0xB9 << QStringLiteral("№");
        QTest::newRow("euro") << 0x88 << QStringLiteral("€");
        QTest::newRow("non-breaking space") << 0xA0 << QString(QChar(0xA0));
        QTest::newRow("undefined 0x98 keeps its value") << 0x98 << QString(QChar(0x98));
    }
    void knownCharacters()
    {
        QFETCH(int, byte);
        QFETCH(QString, character);
        QCOMPARE(cp1251::toQString(QByteArray(1, char(byte))), character);
        QByteArray encoded;
        QVERIFY(!cp1251::fromQString(character, encoded).has_value());
        QCOMPARE(encoded, QByteArray(1, char(byte)));
    }

    void unencodableIsReportedWithLineAndColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");
        QTest::newRow("CJK on line 2") << QStringLiteral("abc\r\nдо中")
                                      << QStringLiteral("символ «中» (U+4E2D) в строке 2, столбце 3");
        QTest::newRow("emoji first") << QStringLiteral("😀x") << QStringLiteral("символ «😀» (U+1F600) в строке 1, столбце 1");
        QTest::newRow("Greek after Cyrillic") << QStringLiteral("ЖЖЖα")
                                             << QStringLiteral("символ «α» (U+03B1) в строке 1, столбце 4");
    }
    void unencodableIsReportedWithLineAndColumn()
    {
        QFETCH(QString, text);
        QFETCH(QString, description);
        const QByteArray utf8 = text.toUtf8();
        QByteArray out;
        const auto bad = cp1251::fromUtf8(utf8, out);
        QVERIFY(bad.has_value());
        QCOMPARE(cp1251::describeUnencodable(utf8, *bad), description);
    }

    // Bytes that are not UTF-8 are refused and named as U+FFFD, never encoded
    // as some other character.
    void malformedUtf8IsRefused_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QByteArray>("encodedBefore");
        QTest::addColumn<QString>("description");
        const QString bad = QStringLiteral("символ «\uFFFD» (U+FFFD) в строке %1, столбце %2");
        QTest::newRow("overlong form of А") << QByteArray("\xE0\x90\x90") << QByteArray() << bad.arg(1).arg(1);
        QTest::newRow("overlong form of 0 on line 2") << QByteArray("a\n\xC0\xB0") << QByteArray("a\n") << bad.arg(2).arg(1);
        QTest::newRow("overlong NUL") << QByteArray("x\xC0\x80") << QByteArray("x") << bad.arg(1).arg(2);
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QByteArray() << bad.arg(1).arg(1);
        QTest::newRow("past U+10FFFF") << QByteArray("ab\xF5\x90\x94\x90") << QByteArray("ab") << bad.arg(1).arg(3);
        QTest::newRow("cut short at the end") << QByteArray("\xD0") << QByteArray() << bad.arg(1).arg(1);
        QTest::newRow("lone continuation byte") << QByteArray("\x80") << QByteArray() << bad.arg(1).arg(1);
    }
    void malformedUtf8IsRefused()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(QByteArray, encodedBefore);
        QFETCH(QString, description);
        QByteArray out;
        const auto bad = cp1251::fromUtf8(utf8, out);
        QVERIFY(bad.has_value());
        QCOMPARE(out, encodedBefore);
        QCOMPARE(bad->codePoint, char32_t(0xFFFD));
        QCOMPARE(cp1251::describeUnencodable(utf8, *bad), description);
    }

    // Long texts are encoded sixteen bytes at a time where they are ASCII and
    // Russian letters, in every code page that holds А to я in order
    // (Windows-1251, CP866; KOI8-R goes a character at a time): the result,
    // and where a refusal points, must be what one character at a time
    // gives, at every alignment and every kind of character around a block's
    // edge. A body is tried in each page that holds all its characters.
    void blocksEncodeAsCharacterByCharacter_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("body");
        const std::pair<const char *, QString> bodies[] = {
            {"Russian letters", QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ")},
            {"words and spaces", QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю.\r\n")},
            {"other forms among letters", QStringLiteral("Ёлка «ёж» №5 — €10 ЂђЎў\u00A0Ґґ…™ дом")},
            {"ASCII", QStringLiteral("<p>The quick brown fox jumps over the lazy dog 0123456789</p>\r\n")},
            // fuzz/findings/encoder-block-starting-with-another-character.txt
            {"a block that starts with another form", QStringLiteral("€‚„…†‡‰‹ЉЊЌЋЏђ‘’“”•–—™љ›њќћџ")},
            // CP866 keeps its box drawing between п and р
            {"box drawing among letters", QStringLiteral("а╬б░в▒п▓р│я┤Ё╡ё ░▒▓ пр ПР")},
        };
        for (const auto &[name, body] : bodies) {
            int pages = 0;
            for (const Encoding encoding : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866}) {
                const CodePage &page = FactsOf(encoding).codePage();
                if (!std::all_of(body.cbegin(), body.cend(), [&page](QChar ch) { return page.fromUnicode(ch.unicode()) >= 0; }))
                    continue;
                ++pages;
                QTest::addRow("%s, %s", qPrintable(EncodingName(encoding)), name) << int(encoding) << body;
            }
            QVERIFY2(pages > 0, name); // each body is meant for some page
        }
    }
    void blocksEncodeAsCharacterByCharacter()
    {
        QFETCH(int, encoding);
        QFETCH(QString, body);
        const CodePage &page = FactsOf(Encoding(encoding)).codePage();
        for (int lead = 0; lead < 20; ++lead) {
            const QString text = QString(lead, QLatin1Char('a')) + body.repeated(3);
            QByteArray expected;
            for (const QChar ch : text)
                expected += char(page.fromUnicode(ch.unicode()));
            QByteArray out;
            QVERIFY(!page.appendFromUtf8(text.toUtf8(), out));
            QCOMPARE(out, expected);

            // Something the code page refuses, at each place in turn.
            const QByteArray utf8 = text.toUtf8();
            for (const QByteArray &bad : {QByteArray("\xe4\xb8\xad"), QByteArray("\x80"), QByteArray("\xD0"),
                                          QByteArray("\xD1\x90")}) {
                for (qsizetype at = 0; at < utf8.size(); ++at) {
                    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80)
                        continue;
                    const QByteArray spoilt = utf8.left(at) + bad + utf8.mid(at);
                    QByteArray before;
                    QVERIFY(!page.appendFromUtf8(utf8.left(at), before));
                    QByteArray encoded("kept");
                    const auto refused = page.appendFromUtf8(spoilt, encoded);
                    QVERIFY(refused);
                    QCOMPARE(refused->utf8Offset, at);
                    QCOMPARE(encoded, "kept" + before);
                }
            }
        }
    }

    // Decoding copies ASCII sixteen bytes at a time: the same UTF-8 as byte by
    // byte, wherever the runs start and end.
    void decodingInBlocksMatchesByteByByte()
    {
        const QByteArray pattern = QByteArray("<p class=\"x\">The quick ") + "\xd1\xfa\xe5\xf8\xfc \x97 \xb9\x98 " + QByteArray(40, 'a')
            + "\x80\xff\r\n";
        for (int lead = 0; lead < 32; ++lead) {
            const QByteArray bytes = QByteArray(lead, ' ') + pattern.repeated(3);
            QString oneByOne;
            for (const char b : bytes)
                oneByOne += QChar(cp1251::toUnicode(static_cast<unsigned char>(b)));
            QCOMPARE(cp1251::toUtf8(bytes), oneByOne.toUtf8());
        }
    }

    void readDocumentText_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        QTest::newRow("no final line end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("final CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("lone LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        // A file of other line ends is read as it is: its last line stays open.
        QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
        QTest::newRow("lone LF, last line open") << QByteArray("a\nb") << QByteArray("a\r\nb");
        QTest::newRow("CR then CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb\r\n");
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
        QTest::newRow("only an empty line") << QByteArray("\r\n") << QByteArray("\r\n");
        QTest::newRow("NUL bytes kept") << QByteArray("a\0b", 3) << QByteArray("a\0b\r\n", 5);
        QTest::newRow("Cyrillic") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << QStringLiteral("Привет\r\n").toUtf8();
    }
    void readDocumentText()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, text);
        QCOMPARE(ReadDocumentText(file), text);
    }

    // A CR at the end of one piece and an LF at the start of the next are one line end.
    void lineEndSplitAcrossPieces()
    {
        TextDecoder reader(Encoding::Windows1251);
        QByteArray out;
        reader.feed("a\r", out);
        reader.feed("\nb", out);
        reader.finish(out);
        QCOMPARE(out, QByteArray("a\r\nb"));
        QVERIFY(reader.lastLineOpen());
        QCOMPARE(int(reader.lineEnds()), int(LineEnds::CrLf));
    }

    // Files are read in 1 MiB pieces: a line end split between two pieces is
    // still one line end, and the text is the same as read whole.
    void loadAcrossPieces_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray lead((1 << 20) - 1, 'a');
        QTest::newRow("CR LF split") << lead + "\r\nb";
        QTest::newRow("lone CR at the end of a piece") << lead + "\rb";
        QTest::newRow("Cyrillic across the boundary") << lead + "\xc6\xc6\r\n\xdf";
        QTest::newRow("CR LF split, a word before") << QByteArray((1 << 20) - 8, 'a') + "\xb9\x97\xab" "1234\r\n\xdf";
    }
    void loadAcrossPieces()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/big.txt");
        writeFile(path, file);
        SizedBox box;
        const LoadResult read = LoadDocument(path, box);
        QCOMPARE(read.status, LoadResult::Status::Read);
        QCOMPARE(box.text(), ReadDocumentText(file));
        // measured exactly, across the pieces too
        QCOMPARE(box.announced, box.text().size() + 2 - addedLineEnd(read, file));
    }

    // The editor is given the text's size before the load, measured eight
    // bytes at a time where it can be: exact whatever falls where in a word.
    void loadAnnouncesTheTextsSize()
    {
        const QList<QByteArray> bodies = {
            "\xd1\xfa\xe5\xf8\xfc \xe6\xe5 \xe5\xf9\xb8 \xfd\xf2\xe8\xf5\r\n", // Cyrillic, ё, CR LF
            "\xab\xea\xe0\xe2\xfb\xf7\xea\xe8\xbb \xb9 \x97 \x88\n",            // « » № — € and a lone LF
            "lone CR\rthen LF\n\rLF CR\r\r\n",
            "plain ASCII line without an end",
        };
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/sized.txt");
        for (const QByteArray &body : bodies) {
            for (int lead = 0; lead < 9; ++lead) {
                const QByteArray file = QByteArray(lead, 'x') + body.repeated(5);
                writeFile(path, file);
                SizedBox box;
                const LoadResult read = LoadDocument(path, box);
                QCOMPARE(read.status, LoadResult::Status::Read);
                QCOMPARE(box.text(), ReadDocumentText(file));
                QCOMPARE(box.announced, box.text().size() + 2 - addedLineEnd(read, file));
            }
        }
    }

    // The start of the character that holds a byte: back over continuation
    // bytes, never before the floor.
    void characterStart_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("floor");
        QTest::addColumn<int>("start");
        // a, Ж (bytes 1-2), № (3-5), 😀 (6-9), z (10); the end is 11.
        const QByteArray mixed("a\xd0\x96\xe2\x84\x96\xf0\x9f\x98\x80z");
        QTest::newRow("ASCII") << mixed << 0 << 0 << 0;
        QTest::newRow("second byte of a Cyrillic letter") << mixed << 2 << 0 << 1;
        QTest::newRow("middle of a three-byte character") << mixed << 4 << 0 << 3;
        QTest::newRow("last byte of a four-byte character") << mixed << 9 << 0 << 6;
        QTest::newRow("a lead is its own start") << mixed << 6 << 0 << 6;
        QTest::newRow("the end of the text") << mixed << 11 << 0 << 11;
        QTest::newRow("floor inside the character") << mixed << 9 << 8 << 8;
        QTest::newRow("stray continuation bytes, down to the floor") << QByteArray("\x80\x80\x80") << 2 << 0 << 0;
    }
    void characterStart()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, at);
        QFETCH(int, floor);
        QFETCH(int, start);
        QCOMPARE(utf8::characterStart(text, at, floor), qsizetype(start));
        // The same through a reader of single bytes, as the editor's buffer is read.
        QCOMPARE(utf8::characterStart(at, floor, [&text](qint64 i) { return i < text.size() ? text[i] : '\0'; }),
                 qint64(start));
    }

    // A document is encoded a mebibyte at a time: a character that the cut
    // would split comes out whole wherever it falls, and one the code page
    // lacks, or a malformed one, is named where it stands in the whole text.
    void writingCutsBetweenCharacters_data()
    {
        QTest::addColumn<QByteArray>("across"); // straddles the first cut
        QTest::addColumn<int>("before");        // bytes of it before the cut
        QTest::newRow("Cyrillic letter") << QStringLiteral("Ж").toUtf8() << 1;
        QTest::newRow("three-byte, one before") << QStringLiteral("№").toUtf8() << 1;
        QTest::newRow("three-byte, two before") << QStringLiteral("№").toUtf8() << 2;
        QTest::newRow("letter just before the cut") << QStringLiteral("Жё").toUtf8() << 2;
        QTest::newRow("not in the code page") << QStringLiteral("😀").toUtf8() << 3;
        QTest::newRow("malformed run") << QByteArray(10, '\x80') << 5;
    }
    void writingCutsBetweenCharacters()
    {
        QFETCH(QByteArray, across);
        QFETCH(int, before);
        const QByteArray text = QByteArray((1 << 20) - before, 'a') + across + "\r\nlast";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.txt"));
        QByteArray expected;
        const auto bad = cp1251::fromUtf8(text + "\r\n", expected);
        const WriteResult result = WriteDocument(path, text);
        if (bad) {
            QCOMPARE(result.status, WriteResult::Status::Unencodable);
            QCOMPARE(result.message, cp1251::unencodableFileMessage(path, cp1251::describeUnencodable(text, *bad)));
            QVERIFY(!QFile::exists(path));
        } else {
            QVERIFY(result.ok());
            QCOMPARE(readFile(path), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestCodec)
#include "test_codec.moc"
