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
#include <QStatusBar>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// A stand-in web browser: xdg-open first on PATH, writing each argument it
// gets, and the first line of a local file it is given, to a log.
struct StandInBrowser {
    QTemporaryDir bin;
    QString log;
    QByteArray oldPath;

    // found false: no program on PATH opens anything.
    explicit StandInBrowser(bool found = true)
    {
        log = bin.path() + QStringLiteral("/opened.log");
        oldPath = qgetenv("PATH");
        if (!found) {
            qputenv("PATH", bin.path().toUtf8());
            qunsetenv("BROWSER");
            qunsetenv("DEFAULT_BROWSER");
            return;
        }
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
    browser->setTextCursor(middle);
    browser->ensureCursorVisible();
    const QRect place = browser->cursorRect(middle);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    return true;
}

// The picture the page keeps for an image's name, as the page draws it.
QImage pageImage(QTextBrowser *browser, const QString &source)
{
    const QVariant image = browser->document()->resource(QTextDocument::ImageResource, QUrl(source));
    return image.userType() == QMetaType::QPixmap ? image.value<QPixmap>().toImage()
        : image.userType() == QMetaType::QImage  ? image.value<QImage>()
                                                  : QImage::fromData(image.toByteArray());
}

// Whether a picture the page keeps shows expected, whatever its pixel format.
bool shows(const QImage &image, const QImage &expected)
{
    return image.convertToFormat(expected.format()) == expected;
}

QString describe(const QImage &image)
{
    return shows(image, PreviewBrowser::missingImage()) ? QStringLiteral("the missing image")
                                                   : QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
}

QImage filledPicture(const QSize &size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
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
        editor->goToPosition(end - 20);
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
        // What is not shown is the missing image: the page never looks for
        // the name by itself.
        const QImage loaded = pageImage(browser, source);
        QVERIFY2(shows(loaded, shown ? picture : PreviewBrowser::missingImage()),
                 qPrintable(source + QStringLiteral(": ") + describe(loaded)));
        QTest::qWait(100);
        QVERIFY(!web.hasPendingConnections());
    }

    // An untitled page finds its pictures once it is saved beside them.
    void folderFollowsSave()
    {
        Program p;
        const QString docs = p.dir.filePath(QStringLiteral("документы"));
        QVERIFY(QDir().mkpath(docs));
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(docs + QStringLiteral("/pic.png")));
        p.form->logic().LoadHtm();
        p.active()->textBox().setText("<p>текст</p><img src=\"pic.png\">");
        showPreview(p);
        PreviewBrowser *browser = pane(p)->browser();
        QVERIFY(shows(pageImage(browser, QStringLiteral("pic.png")), PreviewBrowser::missingImage()));
        QSignalSpy drawn(pane(p), &PreviewPane::pageDrawn);
        p.form->saveChoices << Toolkit::FileChoice{docs + QStringLiteral("/страница.html"), 2};
        QCOMPARE(p.form->logic().save(), MainLogic::SaveOutcome::Saved);
        QVERIFY2(drawn.wait(5000), qPrintable(pageText(p)));
        const QImage loaded = pageImage(browser, QStringLiteral("pic.png"));
        QVERIFY2(shows(loaded, picture), qPrintable(describe(loaded)));
    }

    // What the page may read as an image or a style sheet: regular files of a
    // disk, each within its bound, told by the opened file itself and not by
    // its name, and never by waiting on a pipe. Anything else is not read at
    // all, and an image shows as the missing image.
    void resourcesThatAreNoFilesAreNotRead_data()
    {
        QTest::addColumn<QString>("element"); // img or link (a style sheet)
        QTest::addColumn<QString>("source");  // {dir} stands for the document's folder
        QTest::addColumn<int>("reads");       // files read for the page
        QTest::addColumn<bool>("used");       // the picture shown, the style sheet taken
        const int none = 0;
        QTest::newRow("kernel file that reads as empty") << "img" << "/proc/self/pagemap" << none << false;
        QTest::newRow("kernel file as a file: URL") << "img" << "file:///proc/self/pagemap" << none << false;
        QTest::newRow("link to a kernel file") << "img" << "{dir}/pagemap.png" << none << false;
        QTest::newRow("endless device") << "img" << "/dev/zero" << none << false;
        QTest::newRow("link to a device") << "img" << "{dir}/zero.png" << none << false;
        QTest::newRow("pipe with no writer") << "img" << "{dir}/pipe.png" << none << false;
        QTest::newRow("folder") << "img" << "{dir}/folder.png" << none << false;
        QTest::newRow("picture") << "img" << "{dir}/pic.png" << 1 << true;
        QTest::newRow("file over the bound") << "img" << "{dir}/over.png" << none << false;
        QTest::newRow("file at the bound, no picture") << "img" << "{dir}/edge.png" << 1 << false;
        QTest::newRow("style sheet") << "link" << "{dir}/style.css" << 1 << true;
        QTest::newRow("kernel file as a style sheet") << "link" << "/proc/self/pagemap" << none << false;
        QTest::newRow("device as a style sheet") << "link" << "/dev/zero" << none << false;
        QTest::newRow("pipe as a style sheet") << "link" << "{dir}/pipe.png" << none << false;
        QTest::newRow("style sheet over the bound") << "link" << "{dir}/over.png" << none << false;
    }
    void resourcesThatAreNoFilesAreNotRead()
    {
        QFETCH(QString, element);
        QFETCH(QString, source);
        QFETCH(int, reads);
        QFETCH(bool, used);
        Program p;
        const QString dir = p.dir.path();
        const QImage red = filledPicture(QSize(40, 30), Qt::red);
        QVERIFY(red.save(dir + QStringLiteral("/pic.png")));
        const QByteArray css = "p.after { color: #00ff00 }";
        writeFile(dir + QStringLiteral("/style.css"), css);
        QVERIFY(QFile::link(QStringLiteral("/proc/self/pagemap"), dir + QStringLiteral("/pagemap.png")));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/zero.png")));
        QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.png")).constData(), 0600), 0);
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/folder.png")));
        // Sparse: nothing is written, whatever the size.
        for (const auto &[name, size] : {std::pair{"/over.png", PreviewBrowser::kResourceLimit + 1},
                                         std::pair{"/edge.png", PreviewBrowser::kResourceLimit}}) {
            QFile file(dir + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size));
        }
        source.replace(QStringLiteral("{dir}"), dir);
        const QByteArray html = element == QStringLiteral("img")
            ? "<html><body><p>до</p><img src=\"" + source.toUtf8() + "\"><p class=\"after\">после</p></body></html>"
            : "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + source.toUtf8()
                + "\"></head><body><p>до</p><p class=\"after\">после</p></body></html>";
        openPage(p, dir + QStringLiteral("/страница.html"), html);
        showPreview(p);
        PreviewBrowser *browser = pane(p)->browser();
        QVERIFY2(pageText(p).contains(QStringLiteral("после")), qPrintable(pageText(p)));
        if (element == QStringLiteral("img")) {
            const QImage loaded = pageImage(browser, source);
            QVERIFY2(shows(loaded, used ? red : PreviewBrowser::missingImage()), qPrintable(describe(loaded)));
        } else {
            const QString sheet = browser->document()->resource(QTextDocument::StyleSheetResource, QUrl(source)).toString();
            QCOMPARE(sheet, used ? QString::fromUtf8(css) : QString());
            const QColor colour = browser->document()->find(QStringLiteral("после")).charFormat().foreground().color();
            QVERIFY2((colour == QColor(0, 255, 0)) == used, qPrintable(colour.name()));
        }
        QCOMPARE(browser->filesRead(), reads);
    }

    // A page holds no more than kPageLimit for what it reads and draws: the
    // pictures past it show as missing, the first ones as they are, the same
    // at every redraw.
    void aPageHoldsItsPicturesWithinItsBound()
    {
        Program p;
        const QString dir = p.dir.path();
        const QImage blue = filledPicture(QSize(2048, 2048), Qt::blue);
        QVERIFY(blue.save(dir + QStringLiteral("/big0.png")));
        const qint64 cost = blue.sizeInBytes();
        const int count = int(PreviewBrowser::kPageLimit / cost) + 2;
        QByteArray html = "<html><body><p>до</p>";
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("big%1.png").arg(i);
            if (i > 0)
                QVERIFY(QFile::copy(dir + QStringLiteral("/big0.png"), dir + QLatin1Char('/') + name));
            html += "<img src=\"" + name.toUtf8() + "\">";
        }
        html += "<p>после</p></body></html>";
        openPage(p, dir + QStringLiteral("/страница.html"), html);
        showPreview(p);
        const auto shownPictures = [&] {
            QString shown;
            for (int i = 0; i < count; ++i) {
                const QImage loaded = pageImage(pane(p)->browser(), QStringLiteral("big%1.png").arg(i));
                shown += shows(loaded, PreviewBrowser::missingImage()) ? QLatin1Char('-')
                    : shows(loaded, blue)                            ? QLatin1Char('+')
                                                                     : QLatin1Char('?');
            }
            return shown;
        };
        const QString shown = shownPictures();
        const qsizetype fitting = PreviewBrowser::kPageLimit / cost;
        QVERIFY2(shown == QString(fitting, QLatin1Char('+')) + QString(count - fitting, QLatin1Char('-'))
                     || shown == QString(fitting - 1, QLatin1Char('+')) + QString(count - fitting + 1, QLatin1Char('-')),
                 qPrintable(shown));
        pane(p)->refresh();
        QCOMPARE(shownPictures(), shown);
    }

    // A picture is read and decoded once for each version of its file, not
    // at every redraw of the page.
    void picturesAreReadOncePerVersion_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("reads");    // files read once the page is drawn again
        QTest::addColumn<QString>("shown"); // red, green or missing
        QTest::newRow("unchanged") << "none" << 1 << "red";
        QTest::newRow("another picture") << "rewrite" << 2 << "green";
        QTest::newRow("same bytes, newer time") << "touch" << 2 << "red";
        QTest::newRow("replaced by a link to a device") << "device" << 1 << "missing";
        QTest::newRow("removed") << "remove" << 1 << "missing";
    }
    void picturesAreReadOncePerVersion()
    {
        QFETCH(QString, change);
        QFETCH(int, reads);
        QFETCH(QString, shown);
        Program p;
        const QString path = p.dir.filePath(QStringLiteral("pic.png"));
        const QImage red = filledPicture(QSize(40, 30), Qt::red);
        const QImage green = filledPicture(QSize(20, 10), Qt::green);
        QVERIFY(red.save(path));
        openPage(p, p.dir.filePath(QStringLiteral("страница.html")), "<p>до</p><img src=\"pic.png\"><p>после</p>");
        showPreview(p);
        PreviewBrowser *browser = pane(p)->browser();
        QCOMPARE(describe(pageImage(browser, QStringLiteral("pic.png"))), QStringLiteral("40x30"));
        QCOMPARE(browser->filesRead(), 1);

        if (change == QStringLiteral("rewrite")) {
            QVERIFY(green.save(path));
        } else if (change == QStringLiteral("touch")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly));
            QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(10),
                                     QFileDevice::FileModificationTime));
        } else if (change == QStringLiteral("device")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (change == QStringLiteral("remove")) {
            QVERIFY(QFile::remove(path));
        }
        QSignalSpy drawn(pane(p), &PreviewPane::pageDrawn);
        pane(p)->refresh();
        QCOMPARE(drawn.size(), 1);
        const QImage loaded = pageImage(browser, QStringLiteral("pic.png"));
        const QImage expected = shown == QStringLiteral("red") ? red
            : shown == QStringLiteral("green")                ? green
                                                              : PreviewBrowser::missingImage();
        QVERIFY2(shows(loaded, expected), qPrintable(describe(loaded)));
        QCOMPARE(browser->filesRead(), reads);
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
        editor->goToPosition(13);
        typeText(editor, QStringLiteral("вставка"));
        QTest::qWait(PreviewPane::kFollowDelayMs * 3);
        QCOMPARE(drawn.size(), 0);

        pane(p)->refreshButton()->click();
        QCOMPARE(drawn.size(), 1);
        QVERIFY(pageText(p).startsWith(QStringLiteral("вставка")));

        // Cut below the limit, it follows the text again.
        editor->setSelectionRange(100, editor->textLength() - 40);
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

    // A link goes to the web browser when it is a web or mail address or a
    // file the browser can show; one to a place on the page scrolls there.
    // Any other is named in the status bar, and so is one that no program
    // on the machine opens.
    void linksLeaveForTheBrowser_data()
    {
        QTest::addColumn<QString>("href");   // {dir} stands for the document's folder
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<bool>("opener");    // a program to open links is there
        QTest::addColumn<QString>("handed"); // what the browser gets; empty for nothing
        QTest::addColumn<QString>("status"); // what the status bar says then
        const QString none;
        const auto refused = [](const char *scheme) {
            return QStringLiteral("Ссылка не открыта: адреса вида %1: не открываются.").arg(QLatin1String(scheme));
        };
        QTest::newRow("web address") << "https://example.org/a?b=1" << false << true << "https://example.org/a?b=1" << none;
        QTest::newRow("plain web address") << "http://example.org/" << false << true << "http://example.org/" << none;
        QTest::newRow("mail address") << "mailto:someone@example.org" << false << true << "mailto:someone@example.org" << none;
        QTest::newRow("relative file") << "другая.html" << false << true << "{dir}/другая.html" << none;
        QTest::newRow("file: URL of a file") << "file://{dir}/другая.html" << false << true << "{dir}/другая.html" << none;
        QTest::newRow("place on the page") << "#конец" << false << true << none << none;
        QTest::newRow("missing file") << "нет.html" << false << true << none
                                      << "Ссылка не открыта: файл «{dir}/нет.html» не найден.";
        QTest::newRow("relative, in an untitled document") << "другая.html" << true << true << none
                                                           << "Ссылка не открыта: документ не сохранен, и файл «другая.html» не найти.";
        QTest::newRow("folder") << "file://{dir}/папка" << false << true << none
                                << "Ссылка не открыта: «{dir}/папка» — это папка, а не файл.";
        QTest::newRow("device") << "file:///dev/zero" << false << true << none
                                << "Ссылка не открыта: «/dev/zero» — это не обычный файл.";
        QTest::newRow("kernel file") << "/proc/self/environ" << false << true << none
                                     << "Ссылка не открыта: «/proc/self/environ» — это не обычный файл.";
        QTest::newRow("script") << "javascript:alert(1)" << false << true << none << refused("javascript");
        QTest::newRow("script, in capitals") << "JavaScript:alert(1)" << false << true << none << refused("javascript");
        QTest::newRow("VBScript") << "vbscript:msgbox(1)" << false << true << none << refused("vbscript");
        QTest::newRow("Windows share") << "smb://server/share/a.doc" << false << true << none << refused("smb");
        QTest::newRow("data") << "data:text/html;base64,PGI+eDwvYj4=" << false << true << none << refused("data");
        QTest::newRow("file transfer") << "ftp://example.org/a.txt" << false << true << none << refused("ftp");
        QTest::newRow("unknown scheme") << "zzz:anything" << false << true << none << refused("zzz");
        QTest::newRow("web address, nothing opens it") << "https://example.org/a" << false << false << none
                                                       << "Не удалось открыть ссылку «https://example.org/a»: нет программы, которая ее откроет.";
        QTest::newRow("file, nothing opens it") << "другая.html" << false << false << none
                                                << "Не удалось открыть ссылку «{dir}/другая.html»: нет программы, которая ее откроет.";
    }
    void linksLeaveForTheBrowser()
    {
        QFETCH(QString, href);
        QFETCH(bool, untitled);
        QFETCH(bool, opener);
        QFETCH(QString, handed);
        QFETCH(QString, status);
        StandInBrowser stand(opener);
        Program p;
        const QString dir = p.dir.path();
        writeFile(dir + QStringLiteral("/другая.html"), "<p>другая</p>\n");
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/папка")));
        href.replace(QStringLiteral("{dir}"), dir);
        handed.replace(QStringLiteral("{dir}"), dir);
        status.replace(QStringLiteral("{dir}"), dir);
        const QString control = QStringLiteral("https://example.org/control");
        QByteArray html = "<html><body><p><a href=\"" + href.toUtf8() + "\">ссылка</a> <a href=\"" + control.toUtf8()
            + "\">проверка</a></p>";
        for (int i = 0; i < 200; ++i)
            html += "<p>текст</p>";
        html += "<p><a name=\"конец\">конец</a></p></body></html>";
        if (untitled) {
            p.form->logic().LoadHtm();
            p.active()->textBox().setText(html);
        } else {
            openPage(p, dir + QStringLiteral("/links.html"), html);
        }
        showPreview(p);
        QTextBrowser *browser = pane(p)->browser();
        browser->verticalScrollBar()->setValue(0);
        const QString before = browser->toHtml();
        QStatusBar *bar = p.form->statusBar();
        QVERIFY(clickLink(browser, QStringLiteral("ссылка")));
        if (!handed.isEmpty()) {
            QTRY_VERIFY2_WITH_TIMEOUT(!stand.lines().isEmpty(), "the browser was not started", 10000);
            const QUrl got(stand.lines().first());
            const QString gotText = got.isLocalFile() ? got.toLocalFile() : got.toString();
            QCOMPARE(gotText, handed);
            QCOMPARE(bar->currentMessage(), QString());
        } else {
            if (href.startsWith(QLatin1Char('#')))
                QTRY_VERIFY_WITH_TIMEOUT(browser->verticalScrollBar()->value() > 0, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(bar->currentMessage(), status, 5000);
            if (opener) {
                // A link that is followed after it shows that the first
                // reached no browser.
                QVERIFY(clickLink(browser, QStringLiteral("проверка")));
                QTRY_VERIFY2_WITH_TIMEOUT(!stand.lines().isEmpty(), "the browser was not started", 10000);
                QCOMPARE(stand.lines(), QStringList{control});
            }
        }
        QCOMPARE(p.form->messages, QStringList{});
        // The pane still shows the document's page.
        QCOMPARE(browser->toHtml(), before);
    }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
