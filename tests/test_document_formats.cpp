// Documents in the encodings and line ends their files came in, through the
// main window's logic: what a file opens as, that Save writes it back in the
// same encoding and line ends, what the Tools menu's choices do, the refusal
// of a character the encoding cannot hold and its ways on, and the page the
// converter writes.

#include "fake_toolkit.h"

#include "convert.h"
#include "document_io.h"
#include "encoding.h"
#include "test_files.h"

#include <QtTest>

namespace {

QByteArray u8(const char *s)
{
    return QByteArray(s);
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
    // Opened in the encoding and line ends the file has; Save, without an
    // edit, writes the same bytes and the one line end it adds.
    void openThenSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<LineEnds>("lineEnds");
        const QList<std::pair<Encoding, const char *>> encodings = {
            {Encoding::Windows1251, "Windows-1251"}, {Encoding::Utf8, "UTF-8"},  {Encoding::Utf8Bom, "UTF-8 BOM"},
            {Encoding::Koi8R, "KOI8-R"},             {Encoding::Cp866, "CP866"}, {Encoding::Utf16Le, "UTF-16 LE"},
            {Encoding::Utf16Be, "UTF-16 BE"}};
        const QList<std::pair<LineEnds, const char *>> ends = {
            {LineEnds::CrLf, "CR LF"}, {LineEnds::Lf, "LF"}, {LineEnds::Cr, "CR"}};
        for (const auto &[encoding, encodingName] : encodings)
            for (const auto &[lineEnds, endsName] : ends)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(encodingName), QLatin1String(endsName))))
                    << QStringLiteral("doc.txt") << encoding << lineEnds;
        QTest::newRow("html page, UTF-8") << QStringLiteral("page.html") << Encoding::Utf8 << LineEnds::Lf;
    }
    void openThenSave()
    {
        QFETCH(QString, name);
        QFETCH(Encoding, encoding);
        QFETCH(LineEnds, lineEnds);
        const TextFormat format{encoding, lineEnds};
        const QByteArray bytes = encoded(kParagraph, format);
        Opened run(name, bytes);
        QCOMPARE(run.window->box.text(), kParagraph);
        QCOMPARE(int(run.window->format().encoding), int(encoding));
        QCOMPARE(int(run.window->format().lineEnds), int(lineEnds));
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QVERIFY(readFile(run.file) == encoded(kParagraph + "\r\n", format));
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
        QTest::newRow("text, in UTF-8") << false << C::SaveInUtf8 << u8("Цена 5 €, 中\r\n\r\n") << Encoding::Utf8;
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
        QCOMPARE(int(run.window->format().encoding), int(after));
    }

    // The Tools menu's encoding: a window holding its file unchanged reads it
    // again in that encoding, not Modified; a changed one keeps its text and
    // saves in it. Line ends are for the next Save, and a change.
    void chooseEncodingAndLineEnds()
    {
        const QByteArray utf8 = u8("Привет\n");
        Opened run(QStringLiteral("doc.txt"), utf8);
        QCOMPARE(int(run.window->format().encoding), int(Encoding::Utf8));
        run.logic.chooseEncoding(Encoding::Windows1251);
        QCOMPARE(run.window->box.text(), u8("РџСЂРёРІРµС‚\r\n"));
        QVERIFY(!run.window->modified());
        QCOMPARE(int(run.window->format().encoding), int(Encoding::Windows1251));
        QCOMPARE(readFile(run.file), utf8);
        run.logic.chooseEncoding(Encoding::Utf8);
        QCOMPARE(run.window->box.text(), u8("Привет\r\n"));
        run.window->box.setCaret(0);
        run.window->box.replaceSelection(u8("Ещё "));
        run.logic.chooseEncoding(Encoding::Koi8R);
        QCOMPARE(run.window->box.text(), u8("Ещё Привет\r\n"));
        run.logic.chooseLineEnds(LineEnds::Cr);
        QVERIFY(run.window->modified());
        QCOMPARE(run.logic.save(), MainLogic::SaveOutcome::Saved);
        QCOMPARE(readFile(run.file), encoded(u8("Ещё Привет\r\n\r\n"), {Encoding::Koi8R, LineEnds::Cr}));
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
        QCOMPARE(int(w->format().encoding), int(Encoding::Koi8R));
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
