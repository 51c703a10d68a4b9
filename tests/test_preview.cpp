// The page of an HTML window beside the documents, through the real main
// window offscreen: what it shows and from where, how it follows the text,
// its two View items, and the web browser they and its links hand over to
// (a stand-in on PATH that writes down what it was given).

#include "main_form_fixture.h"
#include "preview_pane.h"
#include "russian.h"
#include "sci_editor.h"

#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

namespace {

// A stand-in web browser: xdg-open first on PATH, writing each argument it
// gets, and the first line of a local file it is given, to a log.
struct StandInBrowser {
    QTemporaryDir bin;
    QString log;
    QByteArray oldPath;

    StandInBrowser()
    {
        log = bin.path() + QStringLiteral("/opened.log");
        const QByteArray script = "#!/bin/sh\n"
                                  "for a in \"$@\"; do\n"
                                  "  printf '%s\\n' \"$a\" >> '" + log.toUtf8() + "'\n"
                                  "  f=\"${a#file://}\"\n"
                                  "  [ -f \"$f\" ] && head -n 1 \"$f\" >> '" + log.toUtf8() + "'\n"
                                  "done\n"
                                  "exit 0\n";
        for (const char *name : {"xdg-open", "x-www-browser", "sensible-browser"}) {
            const QString path = bin.path() + QLatin1Char('/') + QLatin1String(name);
            writeFile(path, script);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + oldPath);
        qputenv("BROWSER", (bin.path() + QStringLiteral("/x-www-browser")).toUtf8());
    }
    ~StandInBrowser()
    {
        qputenv("PATH", oldPath);
        qunsetenv("BROWSER");
    }
    QStringList lines() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

PreviewPane *pane(const Program &p)
{
    return p.form->preview();
}

QString pageText(const Program &p)
{
    return pane(p)->browser()->toPlainText();
}

// An HTML file written in UTF-8 and opened in a window.
DocumentForm *openPage(Program &p, const QString &path, const QByteArray &html)
{
    writeFile(path, html);
    p.form->logic().openFiles({path});
    return p.active();
}

void showPreview(Program &p)
{
    QAction *item = p.action("mnuViewPreview");
    if (!item->isChecked())
        item->trigger();
}

// Clicks the link whose text is `text` in the page, where it is drawn.
bool clickLink(QTextBrowser *browser, const QString &text)
{
    QTextDocument *document = browser->document();
    const QTextCursor found = document->find(text);
    if (found.isNull())
        return false;
    QTextCursor middle(document);
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    browser->ensureCursorVisible();
    const QRect place = browser->cursorRect(middle);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    return true;
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(InstallRussianTranslation()); }

    // The items are the active HTML window's; the pane says why it is empty.
    void itemsAndNotesFollowTheActiveWindow()
    {
        Program p;
        QAction *preview = p.action("mnuViewPreview");
        QAction *browser = p.action("mnuViewBrowser");
        QVERIFY(preview->isCheckable());
        QVERIFY(!browser->isCheckable());

        p.form->logic().LoadTxt();
        QVERIFY(!preview->isEnabled());
        QVERIFY(!browser->isEnabled());
        p.form->logic().LoadHtm();
        QVERIFY(preview->isEnabled());
        QVERIFY(browser->isEnabled());
        showPreview(p);
        QVERIFY(!pane(p)->isHidden());
        QCOMPARE(pane(p)->note(), QString());
        QVERIFY2(pageText(p).isEmpty(), qPrintable(pageText(p))); // the new page's template has no text

        // To the text window: no page, and why.
        p.form->activateDocumentWindow(p.form->documentWindows().first());
        QCOMPARE(p.active()->kind(), DocumentKind::Text);
        QCOMPARE(pane(p)->note(), QStringLiteral("Просмотр показывает только HTML документы."));
        QCOMPARE(pageText(p), QString());
        QVERIFY(!preview->isEnabled());
        QVERIFY(preview->isChecked());

        // Every window closed: no document.
        QVERIFY(p.form->logic().closeAll());
        QTRY_COMPARE_WITH_TIMEOUT(p.subs().size(), 0, 5000);
        QCOMPARE(pane(p)->note(), QStringLiteral("Нет открытого документа."));

        // The pane's own close button takes the check off the item.
        p.form->logic().LoadHtm();
        auto *close = pane(p)->findChild<QToolButton *>(QStringLiteral("previewClose"));
        QVERIFY(close);
        close->click();
        QVERIFY(pane(p)->isHidden());
        QVERIFY(!preview->isChecked());
        QVERIFY(p.active()->editor()->hasFocus() || !QApplication::focusWidget()
                || !pane(p)->isAncestorOf(QApplication::focusWidget()));
    }

    // The page follows the typing, a moment after it, where it was scrolled to.
    void followsTheText()
    {
        Program p;
        QByteArray html = "<html><body><h1>Заголовок</h1>\n";
        for (int i = 0; i < 300; ++i)
            html += "<p>Абзац " + QByteArray::number(i) + "</p>\n";
        html += "<p>конец</p></body></html>\n";
        DocumentForm *window = openPage(p, p.dir.filePath(QStringLiteral("page.html")), html);
        QVERIFY(window);
        QSignalSpy drawn(pane(p), &PreviewPane::pageDrawn);
        showPreview(p);
        QCOMPARE(drawn.size(), 1);
        QVERIFY2(pageText(p).contains(QStringLiteral("Абзац 150")), qPrintable(pageText(p).left(200)));

        QScrollBar *bar = pane(p)->browser()->verticalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 5000);
        const int middle = bar->maximum() / 2;
        bar->setValue(middle);

        SciEditor *editor = window->editor();
        editor->setFocus();
        const qint64 end = editor->textLength();
        editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(end - 20));
        typeText(editor, QStringLiteral("добавлено"));
        // Each key restarts the wait: one page for the whole word.
        QTRY_COMPARE_WITH_TIMEOUT(drawn.size(), 2, 5000);
        QTest::qWait(PreviewPane::kFollowDelayMs * 2);
        QCOMPARE(drawn.size(), 2);
        QVERIFY2(pageText(p).contains(QStringLiteral("добавлено")), qPrintable(pageText(p).right(200)));
        QCOMPARE(bar->value(), middle);
        // The keys stayed in the document.
        QVERIFY(editor->hasFocus() || QApplication::focusWidget() == nullptr);

        // Switched off: typing draws nothing.
        p.action("mnuViewPreview")->trigger();
        typeText(editor, QStringLiteral("ещё"));
        QTest::qWait(PreviewPane::kFollowDelayMs * 2);
        QCOMPARE(drawn.size(), 2);
    }

    // What the pane's HTML can reach: local files only, named from the
    // document's folder; nothing over the network, no script run.
    void imagesAndWhatIsNeverFetched_data()
    {
        QTest::addColumn<QString>("source"); // {dir} stands for the test folder
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<bool>("shown");
        QTest::newRow("beside the document") << "pic.png" << false << true;
        QTest::newRow("in a subfolder") << "рисунки/pic.png" << false << true;
        QTest::newRow("up a folder") << "../up.png" << false << true;
        QTest::newRow("file:/// URL") << "file://{dir}/рисунки/pic.png" << false << true;
        QTest::newRow("absolute path") << "{dir}/рисунки/pic.png" << true << true;
        QTest::newRow("relative, in an untitled document") << "pic.png" << true << false;
        QTest::newRow("missing file") << "nothing.png" << false << false;
        QTest::newRow("web address") << "http://127.0.0.1:{port}/pic.png" << false << false;
    }
    void imagesAndWhatIsNeverFetched()
    {
        QFETCH(QString, source);
        QFETCH(bool, untitled);
        QFETCH(bool, shown);
        Program p;
        QTcpServer web;
        QVERIFY(web.listen(QHostAddress::LocalHost));
        const QString docs = p.dir.filePath(QStringLiteral("документы"));
        QVERIFY(QDir().mkpath(docs + QStringLiteral("/рисунки")));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(docs + QStringLiteral("/pic.png")));
        QVERIFY(picture.save(docs + QStringLiteral("/рисунки/pic.png")));
        QVERIFY(picture.save(p.dir.filePath(QStringLiteral("up.png"))));
        source.replace(QStringLiteral("{dir}"), docs).replace(QStringLiteral("{port}"), QString::number(web.serverPort()));
        const QByteArray html = "<html><body><p>до</p><img src=\"" + source.toUtf8()
            + "\"><script>document.write('скрипт работал')</script><p>после</p></body></html>";
        if (untitled) {
            p.form->logic().LoadHtm();
            p.active()->textBox().setText(html);
        } else {
            openPage(p, docs + QStringLiteral("/страница.html"), html);
        }
        showPreview(p);
        PreviewBrowser *browser = pane(p)->browser();
        QVERIFY2(pageText(p).contains(QStringLiteral("после")), qPrintable(pageText(p)));
        QVERIFY2(!pageText(p).contains(QStringLiteral("скрипт работал")), qPrintable(pageText(p)));
        const QVariant image = browser->document()->resource(QTextDocument::ImageResource, QUrl(source));
        // The page keeps a picture it read as an image, anything else as it came.
        const QSize loaded = image.userType() == QMetaType::QPixmap ? image.value<QPixmap>().size()
            : image.userType() == QMetaType::QImage                 ? image.value<QImage>().size()
                                                                    : QImage::fromData(image.toByteArray()).size();
        QVERIFY2(loaded == (shown ? QSize(40, 30) : QSize(0, 0)),
                 qPrintable(QStringLiteral("%1: %2 of %3 bytes").arg(source, QString::fromLatin1(image.typeName())).arg(image.toByteArray().size())));
        QTest::qWait(100);
        QVERIFY(!web.hasPendingConnections());
    }

    // Over 2 MB the page is drawn on the button only, so typing stays quick.
    void largeDocumentsWaitForTheButton()
    {
        Program p;
        QByteArray html = "<html><body>\n";
        const QByteArray line = "<p>строка текста, которая повторяется много раз подряд</p>\n";
        while (html.size() <= PreviewPane::kLiveLimit)
            html += line;
        html += "<p>последняя</p></body></html>\n";
        DocumentForm *window = openPage(p, p.dir.filePath(QStringLiteral("big.html")), html);
        QSignalSpy drawn(pane(p), &PreviewPane::pageDrawn);
        showPreview(p);
        QCOMPARE(pane(p)->note(), QStringLiteral("Документ больше 2 МБ: просмотр обновляется кнопкой «Обновить»."));
        QVERIFY(!pane(p)->refreshButton()->isHidden());
        QCOMPARE(pane(p)->refreshButton()->text(), QStringLiteral("&Обновить"));
        QCOMPARE(drawn.size(), 0);

        SciEditor *editor = window->editor();
        editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 13);
        typeText(editor, QStringLiteral("вставка"));
        QTest::qWait(PreviewPane::kFollowDelayMs * 3);
        QCOMPARE(drawn.size(), 0);

        pane(p)->refreshButton()->click();
        QCOMPARE(drawn.size(), 1);
        QVERIFY(pageText(p).startsWith(QStringLiteral("вставка")));

        // Cut below the limit, it follows the text again.
        editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, 100, editor->textLength() - 40);
        editor->removeSelectedText();
        QTRY_COMPARE_WITH_TIMEOUT(drawn.size(), 2, 5000);
        QCOMPARE(pane(p)->note(), QString());
        QVERIFY(pane(p)->refreshButton()->isHidden());
        QVERIFY2(pageText(p).contains(QStringLiteral("последняя")), qPrintable(pageText(p).right(100)));
    }

    // F12: the saved file in the web browser; edits are saved first.
    void openInBrowserSavesFirst()
    {
        StandInBrowser stand;
        Program p;
        const QString path = p.dir.filePath(QStringLiteral("моя страница.html"));
        DocumentForm *window = openPage(p, path, "<p>было</p>\n");
        typeText(window->editor(), QStringLiteral("<h1>новое</h1>"));
        p.action("mnuViewBrowser")->trigger();
        QTRY_VERIFY2_WITH_TIMEOUT(stand.lines().size() >= 2, qPrintable(stand.lines().join(QLatin1Char('|'))), 10000);
        const QStringList lines = stand.lines();
        QVERIFY2(lines[0].endsWith(QStringLiteral("моя страница.html"))
                     || lines[0].endsWith(QStringLiteral("%D0%BC%D0%BE%D1%8F%20%D1%81%D1%82%D1%80%D0%B0%D0%BD%D0%B8%D1%86%D0%B0.html")),
                 qPrintable(lines.join(QLatin1Char('|'))));
        // The browser found the typing in the file.
        QVERIFY2(lines[1].startsWith(QStringLiteral("<h1>новое</h1>")), qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(p.form->messages, QStringList{});
    }

    // A link goes to the web browser; one to a place on the page scrolls there.
    void linksLeaveForTheBrowser_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("handed"); // what the browser gets; empty for nothing
        QTest::newRow("web address") << "https://example.org/a?b=1" << "https://example.org/a?b=1";
        QTest::newRow("relative file") << "другая.html" << "{dir}/другая.html";
        QTest::newRow("place on the page") << "#конец" << "";
    }
    void linksLeaveForTheBrowser()
    {
        QFETCH(QString, href);
        QFETCH(QString, handed);
        StandInBrowser stand;
        Program p;
        QByteArray html = "<html><body><p><a href=\"" + href.toUtf8() + "\">ссылка</a></p>";
        for (int i = 0; i < 200; ++i)
            html += "<p>текст</p>";
        html += "<p><a name=\"конец\">конец</a></p></body></html>";
        openPage(p, p.dir.filePath(QStringLiteral("links.html")), html);
        showPreview(p);
        QTextBrowser *browser = pane(p)->browser();
        browser->verticalScrollBar()->setValue(0);
        const QString before = browser->toHtml();
        QVERIFY(clickLink(browser, QStringLiteral("ссылка")));
        if (handed.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(browser->verticalScrollBar()->value() > 0, 5000);
            QTest::qWait(300);
            QCOMPARE(stand.lines(), QStringList{});
        } else {
            handed.replace(QStringLiteral("{dir}"), p.dir.path());
            QTRY_VERIFY2_WITH_TIMEOUT(!stand.lines().isEmpty(), "the browser was not started", 10000);
            const QUrl got(stand.lines().first());
            const QString gotText = got.isLocalFile() ? got.toLocalFile() : got.toString();
            QCOMPARE(gotText, handed);
        }
        // The pane still shows the document's page.
        QCOMPARE(browser->toHtml(), before);
    }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
