// Documents in the encodings and line ends their files came in, through the
// main window's logic: what a file opens as, that Save writes it back in the
// same encoding and line ends, what the Tools menu's choices do, the refusal
// of a character the encoding cannot hold and its ways on, and the page the
// converter writes.

#include "fake_toolkit.h"

#include "convert.h"
#include "document_io.h"
#include "encoding.h"
#include "test_helpers.h"

#include <QtTest>

namespace {

// A literal's bytes, zero bytes included.
template <qsizetype N>
QByteArray bytesOf(const char (&s)[N])
{
    return QByteArray(s, N - 1);
}

// The program's text as a file in that format (what Save writes, less the
// line end it adds after the text).
QByteArray encoded(const QByteArray &text, TextFormat format)
{
    TextEncoder encoder(format);
    QByteArray out = encoder.start();
    if (encoder.feed(text, out))
        return "<unencodable>";
    encoder.finish(out);
    return out;
}

// What every one of the encodings holds: Russian letters with Ё and ё, Latin, digits.
const QByteArray kParagraph = u8("Съешь же ещё этих мягких французских булок, да выпей чаю.\r\nЁЛКА и ёлка, Tree 5.\r\n");

} // namespace

Q_DECLARE_METATYPE(Encoding)
Q_DECLARE_METATYPE(LineEnds)
Q_DECLARE_METATYPE(Toolkit::UnencodableChoice)

class TestDocumentFormats : public QObject {
    Q_OBJECT

    // A program with one window holding the file name.
    struct Opened : LogicRun {
        FakeWindow *window = nullptr;
        QString file;
        Opened(const QString &name, const QByteArray &bytes) : LogicRun("40"), file(path(name))
        {
            writeFile(file, bytes);
            tk.fileChoices << Toolkit::FileChoice{file, name.endsWith(QLatin1String(".html")) ? 2 : 1};
            logic.openCommand();
            window = tk.activeFake();
        }
    };

private Q_SLOTS:
    // Opened in the encoding and line ends the file has, with or without a
    // last line end; Save, without an edit, writes the very bytes it came in.
    // Windows-1251 with CR LF alone is read line by line, every line getting
    // a CR LF, and saved with one more.
    void openThenSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<LineEnds>("lineEnds");
        QTest::addColumn<bool>("finalLineEnd");
        const QList<std::pair<Encoding, const char *>> encodings = {
            {Encoding::Windows1251, "Windows-1251"}, {Encoding::Utf8, "UTF-8"},  {Encoding::Utf8Bom, "UTF-8 BOM"},
            {Encoding::Koi8R, "KOI8-R"},             {Encoding::Cp866, "CP866"}, {Encoding::Utf16Le, "UTF-16 LE"},
            {Encoding::Utf16Be, "UTF-16 BE"}};
        const QList<std::pair<LineEnds, const char *>> ends = {
            {LineEnds::CrLf, "CR LF"}, {LineEnds::Lf, "LF"}, {LineEnds::Cr, "CR"}};
        for (const auto &[encoding, encodingName] : encodings)
            for (const auto &[lineEnds, endsName] : ends)
                for (const bool last : {true, false})
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                                 .arg(QLatin1String(encodingName), QLatin1String(endsName),
                                                      last ? QStringLiteral("last line ended")
                                                           : QStringLiteral("last line open"))))
                        << QStringLiteral("doc.txt") << encoding << lineEnds << last;
        QTest::newRow("html page, UTF-8") << QStringLiteral("page.html") << Encoding::Utf8 << LineEnds::Lf << false;
    }
    void openThenSave()
    {
        QFETCH(QString, name);
        QFETCH(Encoding, encoding);
        QFETCH(LineEnds, lineEnds);
        QFETCH(bool, finalLineEnd);
        const TextFormat format{encoding, lineEnds};
        const QByteArray text = finalLineEnd ? kParagraph : kParagraph.chopped(2);
        const QByteArray bytes = encoded(text, format);
        Opened run(name, bytes);
        const bool lineByLine = encoding == Encoding::Windows1251 && lineEnds == LineEnds::CrLf;
        QCOMPARE(run.window->box.text(), lineByLine ? kParagraph : text);
        QCOMPARE(int(run.logic.document(run.window)->format().encoding), int(encoding));
        QCOMPARE(int(run.logic.document(run.window)->format().lineEnds), int(lineEnds));
        QCOMPARE(run.logic.document(run.window)->format().finalLineEnd, finalLineEnd);
        // The window shows what the document holds.
        QVERIFY(run.window->shownFormat == run.logic.document(run.window)->format());
        for (int round = 1; round <= 3; ++round) {
            QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
            const QByteArray expected = lineByLine ? encoded(kParagraph + "\r\n", format) : bytes;
            if (readFile(run.file) != expected)
                QFAIL(qPrintable(QStringLiteral("save %1 wrote\n%2\nnot\n%3")
                                     .arg(round)
                                     .arg(QString::fromLatin1(readFile(run.file).toHex(' ')),
                                          QString::fromLatin1(expected.toHex(' ')))));
            if (lineByLine)
                break;
            // Saved as it was read, any number of times, and read back the same.
            run.tk.fileChoices << Toolkit::FileChoice{run.file, 1};
            QCOMPARE(run.logic.saveAs(), MainLogic::SaveOutcome::Saved);
            QCOMPARE(run.window->box.text(), text);
        }
        QCOMPARE(run.tk.messages.size(), 0);
    }

    // Files that are not plain text in one format: each is opened, saved
    // without an edit, and must come back byte for byte, or be refused.
    void unusualFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<Encoding>("encoding");
        QTest::newRow("empty UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") << false << false << Encoding::Utf8Bom;
        QTest::newRow("UTF-16 LE mark alone") << QByteArray("\xFF\xFE") << false << false << Encoding::Utf16Le;
        QTest::newRow("UTF-8, CR alone at the end") << u8("ёж\r") << false << false << Encoding::Utf8;
        QTest::newRow("UTF-8, two empty lines") << u8("ёж\n\n\n") << false << false << Encoding::Utf8;
        QTest::newRow("mixed line ends, UTF-8") << u8("ёж\r\nуж\nкот\rпёс") << false << true << Encoding::Utf8;
        QTest::newRow("mixed line ends, Windows-1251")
            << QByteArray("\xB8\xE6\r\n\xF3\xE6\n\xEA\xEE\xF2\r\n") << false << true << Encoding::Windows1251;
        QTest::newRow("an executable's first bytes")
            << bytesOf("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0\r\n\x10\n\0") << true << true
            << Encoding::Windows1251;
        QTest::newRow("a picture's header") << bytesOf("\x89PNG\r\n\x1A\n\0\0\0\rIHDR") << true << true
                                            << Encoding::Windows1251;
        QTest::newRow("UTF-16 LE, odd last byte") << bytesOf("\xFF\xFE" "a\0b\0c") << true << false
                                                  << Encoding::Utf16Le;
        QTest::newRow("UTF-16 BE, lone surrogate") << bytesOf("\xFE\xFF\0a\xD8\x01\0b") << true << false
                                                   << Encoding::Utf16Be;
    }
    void unusualFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, binary);
        QFETCH(bool, mixed);
        QFETCH(Encoding, encoding);
        Opened run(QStringLiteral("doc.dat"), bytes);
        QCOMPARE(int(run.logic.document(run.window)->format().encoding), int(encoding));
        QCOMPARE(run.logic.document(run.window)->format().mixedLineEnds, mixed);
        QCOMPARE(run.window->readOnly, binary);
        QCOMPARE(run.window->notice, binary ? BinaryFileNotice() : QString());
        QVERIFY(run.window->notice.isEmpty() || run.window->notice.startsWith(
                    QStringLiteral("Файл похож на двоичный: сохранение изменило бы его")));
        // Mixed line ends: the first save asks which to write; cancelled, it writes nothing.
        const MainLogic::SaveOutcome outcome = run.logic.save();
        QCOMPARE(readFile(run.file), bytes);
        if (binary) {
            // Refused, and a name asked for instead (none given here).
            QCOMPARE(outcome, MainLogic::SaveOutcome::Cancelled);
            QCOMPARE(run.tk.messages.size(), 1);
            QCOMPARE(run.tk.messages[0].text,
                     QStringLiteral("Файл %1 похож на двоичный: сохранение поверх него изменило бы его.\r"
                                    "Выберите другое имя файла.")
                         .arg(run.file));
            QCOMPARE(run.tk.saveDialogs.size(), 1);
        } else if (mixed) {
            QCOMPARE(outcome, MainLogic::SaveOutcome::Cancelled);
            QCOMPARE(run.tk.messages.size(), 1);
            QCOMPARE(run.tk.messages[0].text, MixedLineEndsQuestion(run.file));
            QCOMPARE(run.tk.choiceButtons.last(),
                     (QStringList{QStringLiteral("CR LF"), QStringLiteral("LF"), QStringLiteral("CR"),
                                  QStringLiteral("Отмена")}));
            QVERIFY(run.logic.document(run.window)->format().mixedLineEnds);
        } else {
            QCOMPARE(outcome, MainLogic::SaveOutcome::Saved);
            QCOMPARE(run.tk.messages.size(), 0);
        }
    }

    // Mixed line ends: the kind the user picks is written for every line,
    // and the question is not asked again.
    void mixedLineEndsAskOnce_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("CR LF") << 0 << u8("ёж\r\nуж\r\nкот\r\nпёс");
        QTest::newRow("LF") << 1 << u8("ёж\nуж\nкот\nпёс");
        QTest::newRow("CR") << 2 << u8("ёж\rуж\rкот\rпёс");
    }
    void mixedLineEndsAskOnce()
    {
        QFETCH(int, choice);
        QFETCH(QByteArray, saved);
        Opened run(QStringLiteral("doc.txt"), u8("ёж\r\nуж\nкот\rпёс"));
        run.tk.choices << choice;
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(readFile(run.file), saved);
        QVERIFY(!run.logic.document(run.window)->format().mixedLineEnds);
        QCOMPARE(int(run.logic.document(run.window)->format().lineEnds), choice);
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(run.tk.choiceButtons.size(), 1);
        QCOMPARE(readFile(run.file), saved);
    }

    // Bytes that are no UTF-8 in a file read as UTF-8 stay in the text as
    // they are, are counted in the window's note, and Save writes them back.
    void malformedUtf8Kept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("malformed");
        QTest::newRow("one 0xFF first") << u8("\xFFПривет, мир\n") << 1;
        QTest::newRow("one 0xFF in the middle") << u8("Привет,\xFF мир\n") << 1;
        QTest::newRow("a cut letter at the end") << u8("Привет\xD0") << 1;
        QTest::newRow("a Windows-1251 word inside") << u8("Привет, \xEC\xE8\xF0 и мир\r\n") << 3;
    }
    void malformedUtf8Kept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, malformed);
        // Guessed UTF-8 (nothing to do), or too short to tell and read so through the menu.
        Opened run(QStringLiteral("doc.txt"), bytes);
        run.logic.chooseEncoding(Encoding::Utf8);
        QCOMPARE(int(run.logic.document(run.window)->format().encoding), int(Encoding::Utf8));
        QCOMPARE(run.window->notice, MalformedBytesNotice(malformed, Encoding::Utf8));
        QVERIFY(!run.window->readOnly);
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(readFile(run.file), bytes);
        QCOMPARE(run.tk.messages.size(), 0);
    }

    // A character the encoding cannot hold: the refusal names it, and the
    // user goes on in UTF-8, with character references (HTML only), or not.
    void unencodableWaysOn_data()
    {
        QTest::addColumn<bool>("html");
        QTest::addColumn<Toolkit::UnencodableChoice>("choice");
        QTest::addColumn<QByteArray>("saved"); // empty: the old file stays
        QTest::addColumn<Encoding>("after");
        using C = Toolkit::UnencodableChoice;
        QTest::newRow("text, cancelled") << false << C::Cancel << QByteArray() << Encoding::Windows1251;
        QTest::newRow("text, in UTF-8") << false << C::SaveInUtf8 << u8("Цена 5 €, 中\r\n") << Encoding::Utf8;
        QTest::newRow("html, references") << true << C::WriteReferences
                                          << QByteArray("\xD6\xE5\xED\xE0 5 \x88, &#20013;\r\n\r\n") << Encoding::Windows1251;
    }
    void unencodableWaysOn()
    {
        QFETCH(bool, html);
        QFETCH(Toolkit::UnencodableChoice, choice);
        QFETCH(QByteArray, saved);
        QFETCH(Encoding, after);
        Opened run(html ? QStringLiteral("page.html") : QStringLiteral("doc.txt"), "old\r\n");
        run.window->box.setText(u8("Цена 5 €, 中\r\n"));
        run.window->markModified();
        run.tk.unencodableChoices << choice;
        const MainLogic::SaveOutcome outcome = run.logic.save();
        QCOMPARE(outcome, saved.isEmpty() ? MainLogic::SaveOutcome::Failed : MainLogic::SaveOutcome::Saved);
        QCOMPARE(run.tk.referencesOffered, QList<bool>{html});
        QCOMPARE(run.tk.messages.size(), 1);
        QVERIFY2(run.tk.messages[0].text.contains(QStringLiteral("«中» (U+4E2D) в строке 1, столбце 11")), qPrintable(run.tk.messages[0].text));
        QVERIFY2(run.tk.messages[0].text.contains(QStringLiteral("Windows-1251")), qPrintable(run.tk.messages[0].text));
        QCOMPARE(readFile(run.file), saved.isEmpty() ? u8("old\r\n") : saved);
        QCOMPARE(int(run.logic.document(run.window)->format().encoding), int(after));
    }

    // The Tools menu's encoding: a window holding its file unchanged reads it
    // again in that encoding, not Modified; a changed one keeps its text and
    // saves in it. Line ends are for the next Save, and a change.
    void chooseEncodingAndLineEnds()
    {
        const QByteArray utf8 = u8("Привет\n");
        Opened run(QStringLiteral("doc.txt"), utf8);
        QCOMPARE(int(run.logic.document(run.window)->format().encoding), int(Encoding::Utf8));
        run.logic.chooseEncoding(Encoding::Windows1251);
        QCOMPARE(run.window->box.text(), u8("РџСЂРёРІРµС‚\r\n"));
        QVERIFY(!run.window->modified());
        QCOMPARE(int(run.logic.document(run.window)->format().encoding), int(Encoding::Windows1251));
        QCOMPARE(readFile(run.file), utf8);
        run.logic.chooseEncoding(Encoding::Utf8);
        QCOMPARE(run.window->box.text(), u8("Привет\r\n"));
        run.window->box.setCaret(0);
        run.window->box.replaceSelection(u8("Ещё "));
        // Edits would be lost by reading the file again: the user keeps them.
        run.tk.choices << 1;
        run.logic.chooseEncoding(Encoding::Koi8R);
        QCOMPARE(run.tk.messages.last().text,
                 QStringLiteral("Перечитать файл в кодировке KOI8-R? Несохраненные изменения будут потеряны."));
        QCOMPARE(run.tk.choiceButtons.last(), (QStringList{QStringLiteral("Перечитать"),
                                                           QStringLiteral("Сохранять в KOI8-R"),
                                                           QStringLiteral("Отмена")}));
        QCOMPARE(run.window->box.text(), u8("Ещё Привет\r\n"));
        run.logic.chooseLineEnds(LineEnds::Cr);
        QVERIFY(run.window->modified());
        QVERIFY(run.window->shownFormat == (TextFormat{Encoding::Koi8R, LineEnds::Cr, true}));
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(readFile(run.file), encoded(u8("Ещё Привет\r\n"), {Encoding::Koi8R, LineEnds::Cr}));
    }

    // Another encoding over unsaved edits: read again (the edits go), kept
    // for the next Save, or nothing; an untitled window is not asked.
    void encodingOverEdits_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<Encoding>("encoding");
        QTest::newRow("read again") << 0 << Encoding::Utf8;
        QTest::newRow("kept for the next save") << 1 << Encoding::Utf8;
        QTest::newRow("cancelled") << 2 << Encoding::Windows1251;
    }
    void encodingOverEdits()
    {
        QFETCH(int, choice);
        QFETCH(Encoding, encoding);
        // UTF-8 taken for Windows-1251: garbled, then typed into.
        Opened run(QStringLiteral("doc.txt"), u8("Привет\n"));
        run.logic.chooseEncoding(Encoding::Windows1251);
        run.window->box.setCaret(0);
        run.window->box.replaceSelection("x");
        run.tk.choices << choice;
        run.logic.chooseEncoding(Encoding::Utf8);
        QCOMPARE(run.tk.choiceButtons.size(), 1);
        QCOMPARE(int(run.logic.document(run.window)->format().encoding), int(encoding));
        // Read again, the file's text; otherwise the garbled letters and the edit stay.
        QCOMPARE(run.window->box.text(), choice == 0 ? u8("Привет\r\n") : u8("xРџСЂРёРІРµС‚\r\n"));
        QCOMPARE(readFile(run.file), u8("Привет\n"));
    }

    // A page's declaration of its encoding follows the encoding chosen for
    // it, as one step of undo; a page without one gets none.
    void declarationFollowsEncoding_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("meta charset") << u8("<html><head><meta charset=\"koi8-r\"></head></html>\n")
                                      << u8("<html><head><meta charset=\"utf-8\"></head></html>\n");
        QTest::newRow("http-equiv") << u8("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=KOI8-R\">\n")
                                    << u8("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
        QTest::newRow("xml declaration") << u8("<?xml version=\"1.0\" encoding='koi8-r'?><html/>\n")
                                         << u8("<?xml version=\"1.0\" encoding='utf-8'?><html/>\n");
        QTest::newRow("no declaration") << u8("<html><body>ёж</body></html>\n") << u8("<html><body>ёж</body></html>\n");
        QTest::newRow("in a comment only") << u8("<!-- <meta charset=\"koi8-r\"> --><p>ёж\n")
                                           << u8("<!-- <meta charset=\"koi8-r\"> --><p>ёж\n");
    }
    void declarationFollowsEncoding()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, after);
        LogicRun run("10");
        run.logic.startUp();
        run.logic.LoadHtm();
        FakeWindow *w = run.tk.activeFake();
        w->box.setText(ReadDocumentText(page, Encoding::Utf8));
        run.logic.chooseEncoding(Encoding::Utf8);
        QCOMPARE(w->box.text(), ReadDocumentText(after, Encoding::Utf8));
        if (page != after) {
            w->box.undo();
            QCOMPARE(w->box.text(), ReadDocumentText(page, Encoding::Utf8));
        }
    }

    // "Сохранить в UTF-8" of a refused save makes the page say UTF-8 too.
    void saveInUtf8RewritesDeclaration()
    {
        Opened run(QStringLiteral("page.html"), QByteArray("<meta charset=\"koi8-r\">\xE5\xD6\r\n"));
        QCOMPARE(int(run.logic.document(run.window)->format().encoding), int(Encoding::Koi8R));
        run.window->box.replaceSelection(u8("€"));
        run.tk.unencodableChoices << Toolkit::UnencodableChoice::SaveInUtf8;
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(readFile(run.file), u8("€<meta charset=\"utf-8\">Еж\r\n"));
    }
    void chooseWithoutFileIsForTheNextSave()
    {
        LogicRun run("10");
        run.logic.startUp();
        FakeWindow *w = run.tk.activeFake();
        w->box.setText(u8("ёж"));
        run.logic.chooseEncoding(Encoding::Cp866);
        QVERIFY(w->modified());
        run.tk.fileChoices << Toolkit::FileChoice{run.path(QStringLiteral("new.txt")), 1};
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(readFile(run.path(QStringLiteral("new.txt"))), QByteArray("\xF1\xA6\r\n"));
    }

    // Save As reads the file back in the encoding it was written in, however
    // its bytes would be guessed.
    void saveAsReadsBackInTheWrittenEncoding()
    {
        LogicRun run("10");
        run.logic.startUp();
        FakeWindow *w = run.tk.activeFake();
        w->box.setText(u8("ёж"));
        run.logic.chooseEncoding(Encoding::Koi8R);
        run.tk.fileChoices << Toolkit::FileChoice{run.path(QStringLiteral("short.txt")), 1};
        QCOMPARE(run.logic.saveAs(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(int(run.logic.document(w)->format().encoding), int(Encoding::Koi8R));
        QCOMPARE(w->box.text(), u8("ёж\r\n"));
    }

    // The page is written in the document's encoding and line ends, and
    // says which encoding it is in, unless it is Windows-1251.
    void convertedPageDeclaresItsEncoding_data()
    {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<QByteArray>("declaration");
        QTest::newRow("Windows-1251: as it always was") << Encoding::Windows1251 << QByteArray();
        QTest::newRow("UTF-8") << Encoding::Utf8 << u8("<meta charset=\"utf-8\">\n");
        QTest::newRow("KOI8-R") << Encoding::Koi8R << u8("<meta charset=\"koi8-r\">\n");
    }
    void convertedPageDeclaresItsEncoding()
    {
        QFETCH(Encoding, encoding);
        QFETCH(QByteArray, declaration);
        QTemporaryDir dir;
        ConvertRequest request;
        request.targetPath = dir.filePath(QStringLiteral("page.html"));
        request.title = QStringLiteral("Ёлка");
        const TextFormat format{encoding, LineEnds::Lf};
        QVERIFY(WriteHtmlPage(request, u8("ёж\r\n"), format).ok());
        const QByteArray page = u8("<html>\n<head>\n") + declaration + u8("<title>Ёлка</title>\n</head>\n \n<body>\nёж\n\n</body>\n</html>\n");
        QCOMPARE(readFile(request.targetPath), encoded(ReadDocumentText(page, Encoding::Utf8), format));
    }
};

QTEST_GUILESS_MAIN(TestDocumentFormats)
#include "test_document_formats.moc"
