// Printing and the export to PDF: a window's text or page laid out on pages
// with a header and a footer, read back from the PDF with poppler's
// pdftotext and pdfinfo, so that what is checked is what a reader of the
// file gets: its words in order, nothing cut at the page's edge, the pages
// counted and numbered, the window itself untouched, and a stopped or
// failed export leaving nothing behind.

#include "child_process.h"
#include "document_form.h"
#include "page_printer.h"
#include "pdf_export.h"
#include "pdf_tools.h"
#include "sci_editor.h"
#include "settings.h"
#include "test_helpers.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <optional>

namespace {

const QString kCaption = QStringLiteral("/home/пользователь/Заметки о печати.txt");

// A window of that kind, offscreen, with font.ini's font (or the one given).
struct Window {
    DocumentForm form;
    SciEditor *editor;

    explicit Window(DocumentKind kind, const QByteArray &utf8, const EditorFont &font = EditorFont{})
        : form(kind, DocumentForm::MayClose()), editor(form.editor())
    {
        form.resize(640, 400);
        form.applyFont(font);
        form.textBox().setText(utf8);
        form.show();
    }
    PrintSource source(const QString &pageHtml = {}) const
    {
        return {editor, kCaption, form.kind(), pageHtml, {}};
    }
};

// What pdfinfo counts; -1 when it cannot tell.
int pdfPageCount(const QString &path)
{
    const std::optional<QString> info = runTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info.value_or(QString()));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

// Empty when the words come in this order in the text, else the first one
// missing from where it should be and what follows the last one found.
QString inOrder(const QString &text, const QStringList &words)
{
    qsizetype at = 0;
    for (const QString &word : words) {
        const qsizetype found = text.indexOf(word, at);
        if (found < 0)
            return QStringLiteral("«%1» not found after: %2").arg(word, text.mid(at, 200));
        at = found + word.size();
    }
    return {};
}

// The words of the text, as pdftotext would part them.
QStringList wordsOf(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

QString numbered(const QString &word, int count)
{
    QStringList words;
    for (int n = 1; n <= count; ++n)
        words << word + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    return words.join(QLatin1Char(' '));
}

// Empty when every font of the PDF is embedded with a map back to Unicode
// (so that its text copies out as it reads), else pdffonts' table.
QString embeddedFonts(const QString &path)
{
    const std::optional<QString> table = runTool(QStringLiteral("pdffonts"), {path});
    if (!table)
        return QStringLiteral("pdffonts did not run");
    const QStringList rows = table->split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    bool all = !rows.isEmpty();
    for (const QString &row : rows)
        all = all && row.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+yes\\b")));
    return all ? QString() : *table;
}

// Empty when the text holds every one of present and none of absent; else
// the first that is not so, and the text.
QString holds(const QString &text, const QStringList &present, const QStringList &absent = {})
{
    for (const QString &word : present)
        if (!text.contains(word))
            return QStringLiteral("«%1» missing from: %2").arg(word, text);
    for (const QString &word : absent)
        if (text.contains(word))
            return QStringLiteral("«%1» printed in: %2").arg(word, text);
    return {};
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

const QByteArray kOld = QByteArrayLiteral("%PDF-1.4 the old export, to be kept whole\n");

// Whether a painted page holds a pixel of a clear colour (not grey).
bool hasColour(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.hsvSaturation() > 100 && pixel.value() > 60)
                return true;
        }
    return false;
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Both tools are needed by nearly every test: say so once, clearly.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
                     !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(),
                 "pdftotext and pdfinfo are missing: install poppler-utils (scripts/test does)");
        QVERIFY(m_dir.isValid());
    }

    void footerTexts_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of one") << PageNumberText(1, 1) << QStringLiteral("стр. 1 из 1");
        QTest::newRow("third of twelve") << PageNumberText(3, 12) << QStringLiteral("стр. 3 из 12");
        QTest::newRow("December, a month of the date") << PrintDateText(QDate(2026, 12, 14))
                                                       << QStringLiteral("14 декабря 2026 г.");
        QTest::newRow("March, first day") << PrintDateText(QDate(2026, 3, 1)) << QStringLiteral("1 марта 2026 г.");
    }
    void footerTexts()
    {
        QFETCH(QString, made);
        QFETCH(QString, expected);
        QCOMPARE(made, expected);
    }

    // Cyrillic with "ё", a line far wider than the page, a word wider than
    // the page, a tab, and enough lines for several pages.
    void textExport()
    {
        const QString longLine = numbered(QStringLiteral("слово"), 300);
        const QString longWord = QString(300, QChar(u'ж'));
        QStringList lines = {QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю."), longLine,
                             QStringLiteral("а\tстолбец"),
                             QStringLiteral("ааааа\tстолбец"), longWord};
        for (int n = 1; n <= 200; ++n)
            lines << QStringLiteral("строка %1").arg(n, 3, 10, QLatin1Char('0'));
        const QString text = lines.join(QStringLiteral("\r\n"));
        Window window(DocumentKind::Text, text.toUtf8());
        window.editor->setZoomLevel(3);
        window.editor->setSelectionRange(5, 12);
        const ViewPlace placeBefore = window.form.place();

        const QString path = m_dir.filePath(QStringLiteral("text.pdf"));
        PrintOptions options;
        options.lineNumbers = true;
        const PrintResult result = ExportPdf(path, window.source(), options);
        QVERIFY2(result.ok(), qPrintable(result.reason));

        const std::optional<QStringList> pages = pdfPages(path);
        QVERIFY(pages);
        QVERIFY2(result.pages > 1, qPrintable(QString::number(result.pages)));
        QCOMPARE(pdfPageCount(path), result.pages);
        QCOMPARE(pages->size(), result.pages);
        const QString fonts = embeddedFonts(path);
        QVERIFY2(fonts.isEmpty(), qPrintable(fonts));
        const QString all = pages->join(QLatin1Char('\n'));
        // Every word, in order; the long line's last words too.
        QStringList expected;
        for (const QString &line : lines)
            if (line != longWord)
                expected << wordsOf(line);
        const QString order = inOrder(all, expected);
        QVERIFY2(order.isEmpty(), qPrintable(order));
        // Broken between words onto more lines, not cut at the edge.
        const QString wrapped = all.section(QStringLiteral("слово001"), 1).section(QStringLiteral("слово300"), 0, 0);
        QVERIFY2(wrapped.count(QLatin1Char('\n')) >= 3, qPrintable(wrapped));
        // The word wider than the page goes on between its characters.
        QCOMPARE(all.count(QChar(u'ж')), 300 + lines.first().count(QChar(u'ж')));
        // Each page with the caption above and its number of all below.
        const QString date = PrintDateText(QDate::currentDate());
        for (int page = 0; page < pages->size(); ++page) {
            const QString &shown = pages->at(page);
            QVERIFY2(shown.contains(QStringLiteral("Заметки о печати.txt")), qPrintable(shown.left(300)));
            const QString footer = PageNumberText(page + 1, result.pages);
            QVERIFY2(shown.contains(footer), qPrintable(footer + QStringLiteral(" not in: ") + shown.right(300)));
            QVERIFY2(shown.contains(date), qPrintable(shown.right(300)));
        }
        QVERIFY(pages->last().contains(PageNumberText(result.pages, result.pages)));

        // The window shows what it did, and still has its text.
        QCOMPARE(window.editor->zoomLevel(), 3);
        QVERIFY(!window.editor->lineNumbersShown());
        QCOMPARE(window.editor->lineNumberMarginWidth(), 0);
        QCOMPARE(window.form.place().anchor, placeBefore.anchor);
        QCOMPARE(window.form.place().caret, placeBefore.caret);
        QCOMPARE(window.form.place().firstLine, placeBefore.firstLine);
        QCOMPARE(window.form.textBox().textView().toByteArray(), text.toUtf8());
    }

    // A tab reaches the next stop of the window's tab width, in the whole
    // text and in a selection printed alone: where each line's word starts
    // after the tab, counted from the line's first letter.
    void tabs_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("selectionOnly");
        QTest::addColumn<QList<qsizetype>>("columns");
        QTest::newRow("stops of 8") << 8 << false << QList<qsizetype>{8, 8};
        QTest::newRow("stops of 4") << 4 << false << QList<qsizetype>{4, 8};
        QTest::newRow("stops of 4, selection") << 4 << true << QList<qsizetype>{4, 8};
    }
    void tabs()
    {
        QFETCH(int, width);
        QFETCH(bool, selectionOnly);
        QFETCH(QList<qsizetype>, columns);
        Window window(DocumentKind::Text, u8("начало\r\nа\tстолбец\r\nааааа\tстолбец\r\n"));
        window.editor->setTabWidth(width);
        // From the second line on.
        window.editor->setSelectionRange(14, window.editor->textLength());
        PrintOptions options;
        options.selectionOnly = selectionOnly;
        const QString path = m_dir.filePath(QStringLiteral("tabs.pdf"));
        const PrintResult result = ExportPdf(path, window.source(), options);
        QVERIFY2(result.ok(), qPrintable(result.reason));
        const std::optional<QStringList> pages = pdfPages(path);
        QVERIFY(pages);
        // Measured in characters of the mono font from where the words are drawn.
        const std::optional<QString> boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        QVERIFY(boxes);
        const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
        // Each line's first word starts where its text does; words come in
        // the order they were drawn.
        QHash<QString, double> lineStarts;
        for (const QRegularExpressionMatch &box : word.globalMatch(*boxes)) {
            const double x = box.captured(1).toDouble();
            lineStarts[box.captured(2)] = qMin(x, lineStarts.value(box.captured(2), x));
        }
        QList<qsizetype> found;
        for (const QRegularExpressionMatch &box : word.globalMatch(*boxes))
            if (box.captured(4) == QStringLiteral("столбец")) {
                const double x = box.captured(1).toDouble();
                const double character = (box.captured(3).toDouble() - x) / 7;
                found << qsizetype(std::lround((x - lineStarts.value(box.captured(2))) / character));
            }
        QStringList shown;
        for (const qsizetype column : found)
            shown << QString::number(column);
        QVERIFY2(found == columns, qPrintable(QStringLiteral("columns ") + shown.join(QLatin1Char(' '))));
        QCOMPARE(pages->first().contains(QStringLiteral("начало")), !selectionOnly);
    }

    // As many pages as the lines need, counting with what each page holds.
    void pageCount_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("empty text") << 0;
        QTest::newRow("one line") << 1;
        QTest::newRow("a thousand lines") << 1000;
    }
    void pageCount()
    {
        QFETCH(int, lines);
        QStringList text;
        for (int n = 1; n <= lines; ++n)
            text << QStringLiteral("строка %1").arg(n);
        Window window(DocumentKind::Text, text.join(QStringLiteral("\r\n")).toUtf8());
        const QString path = m_dir.filePath(QStringLiteral("count.pdf"));
        const PrintResult result = ExportPdf(path, window.source(), {});
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QCOMPARE(pdfPageCount(path), result.pages);
        const std::optional<QStringList> pages = pdfPages(path);
        QVERIFY(pages);
        const qsizetype perPage = pages->first().count(QRegularExpression(QStringLiteral("строка \\d+")));
        const int expected = lines == 0 ? 1 : int(std::ceil(double(lines) / double(qMax<qsizetype>(1, perPage))));
        QCOMPARE(result.pages, expected);
        QVERIFY(pages->last().contains(PageNumberText(expected, expected)));
    }

    // The print dialog's range of pages: those pages alone, each with its
    // number of all; a range past the last page prints nothing and says so.
    void pageRange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("footers"); // empty: refused
        QTest::newRow("2 to 3 of 4") << 2 << 3 << QStringList{PageNumberText(2, 4), PageNumberText(3, 4)};
        QTest::newRow("3 to the end") << 3 << 0 << QStringList{PageNumberText(3, 4), PageNumberText(4, 4)};
        QTest::newRow("to past the end") << 4 << 9 << QStringList{PageNumberText(4, 4)};
        QTest::newRow("past the end") << 5 << 6 << QStringList{};
    }
    void pageRange()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, footers);
        // Enough lines for four pages: a page holds the same count whatever
        // the range, so the count of one page tells it.
        QStringList text;
        for (int n = 1; n <= 2000; ++n)
            text << QStringLiteral("строка %1").arg(n);
        Window window(DocumentKind::Text, text.join(QStringLiteral("\r\n")).toUtf8());
        const QString whole = m_dir.filePath(QStringLiteral("whole.pdf"));
        const PrintResult all = ExportPdf(whole, window.source(), {});
        QVERIFY2(all.ok(), qPrintable(all.reason));
        const std::optional<QStringList> allPages = pdfPages(whole);
        QVERIFY(allPages);
        const qsizetype perPage = allPages->first().count(QRegularExpression(QStringLiteral("строка \\d+")));
        window.editor->clearAll();
        QStringList fewer;
        for (int n = 1; n <= 4 * perPage - 5; ++n)
            fewer << QStringLiteral("строка %1").arg(n);
        window.editor->appendText(fewer.join(QStringLiteral("\r\n")).toUtf8());

        PrintOptions options;
        options.fromPage = from;
        options.toPage = to;
        const QString path = m_dir.filePath(QStringLiteral("range.pdf"));
        QFile::remove(path);
        const PrintResult result = ExportPdf(path, window.source(), options);
        if (footers.isEmpty()) {
            QCOMPARE(result.status, PrintResult::Status::Failed);
            QCOMPARE(result.reason, PageRangeOutsideText(4));
            QVERIFY(!QFileInfo::exists(path));
            return;
        }
        QVERIFY2(result.ok(), qPrintable(result.reason));
        const std::optional<QStringList> pages = pdfPages(path);
        QVERIFY(pages);
        QCOMPARE(pages->size(), footers.size());
        for (qsizetype i = 0; i < footers.size(); ++i)
            QVERIFY2(pages->at(i).contains(footers[i]), qPrintable(pages->at(i)));
        // The first page printed starts where that page of the whole starts.
        const QRegularExpression firstLine(QStringLiteral("строка %1(?!\\d)").arg((from - 1) * perPage + 1));
        QVERIFY2(pages->first().contains(firstLine), qPrintable(pages->first()));
    }

    // A selection printed alone keeps the numbers its lines have in the
    // window. Positions are bytes, two for each Cyrillic letter.
    void lineNumbers_data()
    {
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QStringList>("absent");
        const QStringList all = {QStringLiteral("альфа"), QStringLiteral("бета"), QStringLiteral("гамма")};
        QTest::newRow("line numbers") << true << 0 << 0 << all << QList<int>{1, 2, 3} << QStringList{};
        QTest::newRow("no line numbers") << false << 0 << 0 << all << QList<int>{1, 2, 3} << QStringList{};
        QTest::newRow("selection from inside the second line")
            << true << 14 << 32 << QStringList{QStringLiteral("ета"), QStringLiteral("гамма")} << QList<int>{2, 3}
            << QStringList{QStringLiteral("альфа"), QStringLiteral("бета")};
    }
    void lineNumbers()
    {
        QFETCH(bool, numbers);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, words);
        QFETCH(QList<int>, lines);
        QFETCH(QStringList, absent);
        Window window(DocumentKind::Text, u8("альфа\r\nбета\r\nгамма\r\n"));
        window.editor->setSelectionRange(from, to);
        const QString path = m_dir.filePath(QStringLiteral("numbers.pdf"));
        PrintOptions options;
        options.lineNumbers = numbers;
        options.selectionOnly = true;
        const PrintResult result = ExportPdf(path, window.source(), options);
        QVERIFY2(result.ok(), qPrintable(result.reason));
        const std::optional<QStringList> pages = pdfPages(path);
        QVERIFY(pages);
        const QString &page = pages->first();
        for (qsizetype n = 0; n < words.size(); ++n) {
            const QRegularExpression numberedLine(QStringLiteral("^\\s*%1\\s+%2").arg(lines[n]).arg(words[n]),
                                                  QRegularExpression::MultilineOption);
            QVERIFY2(page.contains(words[n]), qPrintable(page));
            QVERIFY2(page.contains(numberedLine) == numbers, qPrintable(words[n] + QStringLiteral(": ") + page));
        }
        const QString printed = holds(page, {}, absent);
        QVERIFY2(printed.isEmpty(), qPrintable(printed));
    }

    // "один " is nine bytes.
    void selection_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<int>("html");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("selectionOnly");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QByteArray text = u8("один два три\r\nчетыре пять\r\n");
        const QStringList all = {QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три"),
                                 QStringLiteral("четыре"), QStringLiteral("пять")};
        const int page = int(PrintOptions::Html::Page);
        const int markup = int(PrintOptions::Html::Markup);
        QTest::newRow("text, selection only") << DocumentKind::Text << page << text << 9 << 36 << true
                                              << QStringList{QStringLiteral("два"), QStringLiteral("три"), QStringLiteral("четыре")}
                                              << QStringList{QStringLiteral("один"), QStringLiteral("пять")};
        QTest::newRow("text, all though selected") << DocumentKind::Text << page << text << 9 << 36 << false << all
                                                   << QStringList{};
        QTest::newRow("text, selection only but none") << DocumentKind::Text << page << text << 9 << 9 << true << all
                                                       << QStringList{};
        const QByteArray html = u8("<p>один два</p>\r\n<p>три</p>\r\n");
        QTest::newRow("markup, selection only") << DocumentKind::Html << markup << html << 24 << 37 << true
                                                << QStringList{QStringLiteral("<p>три</p>")}
                                                << QStringList{QStringLiteral("один")};
        QTest::newRow("page, selection ignored") << DocumentKind::Html << page << html << 24 << 37 << true
                                                 << QStringList{QStringLiteral("один два"), QStringLiteral("три")}
                                                 << QStringList{QStringLiteral("<p>")};
    }
    void selection()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(int, html);
        QFETCH(QByteArray, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, selectionOnly);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Window window(kind, text);
        window.editor->setSelectionRange(from, to);
        PrintOptions options;
        options.selectionOnly = selectionOnly;
        options.html = PrintOptions::Html(html);
        const QString path = m_dir.filePath(QStringLiteral("selection.pdf"));
        const PrintResult result = ExportPdf(path, window.source(QString::fromUtf8(text)), options);
        QVERIFY2(result.ok(), qPrintable(result.reason));
        const std::optional<QStringList> pages = pdfPages(path);
        QVERIFY(pages);
        const QString shown = holds(pages->join(QLatin1Char('\n')), present, absent);
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    }

    void htmlWindow_data()
    {
        QTest::addColumn<int>("html");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("as the page") << int(PrintOptions::Html::Page)
                                     << QStringList{QStringLiteral("Заголовок страницы"), QStringLiteral("Абзац с жирным словом"),
                                                    QStringLiteral("ещё один")}
                                     << QStringList{QStringLiteral("<h1>"), QStringLiteral("<b>"), QStringLiteral("</p>")};
        QTest::newRow("as markup") << int(PrintOptions::Html::Markup)
                                   << QStringList{QStringLiteral("<h1>Заголовок страницы</h1>"),
                                                  QStringLiteral("<p>Абзац с <b>жирным</b> словом</p>")}
                                   << QStringList{};
    }
    void htmlWindow()
    {
        QFETCH(int, html);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QByteArray page = u8("<html><body>\r\n<h1>Заголовок страницы</h1>\r\n"
                                   "<p>Абзац с <b>жирным</b> словом</p>\r\n<ul><li>ещё один</li></ul>\r\n</body></html>\r\n");
        Window window(DocumentKind::Html, page);
        PrintOptions options;
        options.html = PrintOptions::Html(html);
        const QString path = m_dir.filePath(QStringLiteral("page.pdf"));
        const PrintResult result = ExportPdf(path, window.source(QString::fromUtf8(page)), options);
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QCOMPARE(pdfPageCount(path), 1);
        const std::optional<QStringList> pages = pdfPages(path);
        QVERIFY(pages);
        const QString &shown = pages->first();
        const QString held = holds(shown, present, absent);
        QVERIFY2(held.isEmpty(), qPrintable(held));
        QVERIFY(shown.contains(PageNumberText(1, 1)));
        QVERIFY(shown.contains(QStringLiteral("Заметки о печати.txt")));
    }

    // A page's pictures and style sheets come from local files only, as in
    // the preview; a device is never read and the network never asked.
    void pageFiles_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<bool>("shown");
        const QString picture = QStringLiteral("<p>до</p><img src=\"%1\" width=\"60\" height=\"60\"><p>после</p>");
        QTest::newRow("picture beside the page") << picture.arg(QStringLiteral("red.png")) << true << true;
        QTest::newRow("picture by absolute path") << picture.arg(QStringLiteral("FOLDER/red.png")) << false << true;
        QTest::newRow("picture by file URL") << picture.arg(QStringLiteral("file://FOLDER/red.png")) << false << true;
        QTest::newRow("picture of an untitled page") << picture.arg(QStringLiteral("red.png")) << false << false;
        QTest::newRow("a device for a picture") << picture.arg(QStringLiteral("/dev/zero")) << true << false;
        QTest::newRow("picture on the network") << picture.arg(QStringLiteral("http://127.0.0.1:9/red.png")) << true
                                                << false;
        QTest::newRow("style sheet beside the page")
            << QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"red.css\"></head>"
                              "<body><p>красный абзац</p></body></html>")
            << true << true;
    }
    void pageFiles()
    {
        QFETCH(QString, html);
        QFETCH(bool, withFolder);
        QFETCH(bool, shown);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QImage red(60, 60, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(folder.filePath(QStringLiteral("red.png"))));
        writeFile(folder.filePath(QStringLiteral("red.css")), QByteArrayLiteral("p { color: #ff0000; font-size: 30pt }"));
        html.replace(QStringLiteral("FOLDER"), folder.path());
        Window window(DocumentKind::Html, html.toUtf8());
        PrintSource source = window.source(html);
        source.baseFolder = withFolder ? folder.path() : QString();
        QImage page(600, 800, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        PagePrinter printer(source, {}, true);
        const PrintResult result = printer.layOut(painter);
        QVERIFY2(result.ok(), qPrintable(result.reason));
        printer.paintPage(painter, 0);
        painter.end();
        QCOMPARE(hasColour(page), shown);
    }

    // Stopped while the pages are counted or painted: no file of the name,
    // or the old one whole, and nothing else left in the folder.
    void cancelled_data()
    {
        QTest::addColumn<bool>("whileCounting");
        QTest::addColumn<bool>("oldTarget");
        QTest::newRow("counting, new file") << true << false;
        QTest::newRow("painting, new file") << false << false;
        QTest::newRow("counting, over a file") << true << true;
        QTest::newRow("painting, over a file") << false << true;
    }
    void cancelled()
    {
        QFETCH(bool, whileCounting);
        QFETCH(bool, oldTarget);
        Window window(DocumentKind::Text, numbered(QStringLiteral("строка\r\n"), 400).toUtf8());
        QTemporaryDir folder(m_dir.filePath(QStringLiteral("cancel-XXXXXX")));
        const QString path = folder.filePath(QStringLiteral("out.pdf"));
        if (oldTarget)
            writeFile(path, kOld);
        const QStringList before = entriesOf(folder.path());
        QList<std::pair<int, int>> told;
        const PrintResult result = ExportPdf(path, window.source(), {}, [&](int done, int total) {
            told << std::pair{done, total};
            return !(done == 2 && (total == 0) == whileCounting);
        });
        QCOMPARE(result.status, PrintResult::Status::Cancelled);
        // Told page by page: first counting, then of all that were counted.
        QCOMPARE(told.first(), (std::pair{1, 0}));
        QCOMPARE(told.last(), (std::pair{2, whileCounting ? 0 : told.last().second}));
        if (!whileCounting)
            QVERIFY2(told.last().second > 2, qPrintable(QString::number(told.last().second)));
        QCOMPARE(entriesOf(folder.path()), before);
        if (oldTarget)
            QCOMPARE(readFile(path), kOld);
    }

    // A path that cannot be written: Failed with the system's reason,
    // nothing left beside it and an old file whole. The read-only folder
    // and the disk that fills up are tried by a child process, as an
    // unprivileged user or under a limit of file size.
    void unwritable_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("folder does not exist") << QStringLiteral("missing");
        QTest::newRow("target is a folder") << QStringLiteral("folder");
        QTest::newRow("read-only folder") << QStringLiteral("read-only");
        QTest::newRow("disk fills up part way") << QStringLiteral("full");
    }
    void unwritable()
    {
        QFETCH(QString, fault);
        Window window(DocumentKind::Text, numbered(QStringLiteral("строка\r\n"), 300).toUtf8());
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // The child may run as an unprivileged user: it must reach the folder.
        chmod(QFile::encodeName(tmp.path()).constData(), 0755);
        const QString folder = tmp.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        QString path = folder + QStringLiteral("/out.pdf");
        ChildLimits limits;
        if (fault == QLatin1String("missing")) {
            path = tmp.filePath(QStringLiteral("нет такой папки/out.pdf"));
        } else if (fault == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else {
            writeFile(path, kOld);
            if (fault == QLatin1String("read-only")) {
                chmod(QFile::encodeName(path).constData(), 0444);
                chmod(QFile::encodeName(folder).constData(), 0555);
                limits.unprivileged = true;
            } else {
                limits.fileSizeLimit = 4096;
            }
        }
        const QStringList before = entriesOf(folder);
        const auto exportFails = [&]() -> QString {
            const PrintResult result = ExportPdf(path, window.source(), {});
            if (result.status != PrintResult::Status::Failed)
                return QStringLiteral("the export did not fail: status %1").arg(int(result.status));
            if (result.reason.isEmpty())
                return QStringLiteral("no reason given");
            if (fault == QLatin1String("folder") && result.reason != QStringLiteral("это папка, а не файл."))
                return QStringLiteral("the reason: ") + result.reason;
            return {};
        };
        const bool inChild = fault == QLatin1String("read-only") || fault == QLatin1String("full");
        const QString failure = inChild ? runInChild(exportFails, limits) : exportFails();
        chmod(QFile::encodeName(folder).constData(), 0755);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(entriesOf(folder), before);
        if (inChild)
            QCOMPARE(readFile(path), kOld);
        if (fault == QLatin1String("folder"))
            QVERIFY(QFileInfo(path).isDir());
    }

    // The window may be closed while its pages are painted (whoever shows
    // the progress lets the program answer): its text is printed to the end.
    void windowClosedWhilePrinting()
    {
        auto window = std::make_unique<Window>(DocumentKind::Text, numbered(QStringLiteral("строка\r\n"), 400).toUtf8());
        const PrintSource source = window->source();
        const QString path = m_dir.filePath(QStringLiteral("closed.pdf"));
        const PrintResult result = ExportPdf(path, source, {}, [&](int, int total) {
            if (total > 0)
                window.reset();
            return true;
        });
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QVERIFY(!window);
        const std::optional<QStringList> pages = pdfPages(path);
        QVERIFY(pages);
        QCOMPARE(pages->size(), result.pages);
        QVERIFY2(pages->last().contains(QStringLiteral("400")), qPrintable(pages->last()));
    }

    // What a print dialog hands over: a printer, here one that writes a PDF.
    void printer()
    {
        Window window(DocumentKind::Text, numbered(QStringLiteral("строка\r\n"), 200).toUtf8());
        const QString path = m_dir.filePath(QStringLiteral("printer.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setColorMode(QPrinter::GrayScale);
        const PrintResult result = PagePrinter::print(printer, window.source(), {});
        QVERIFY2(result.ok(), qPrintable(result.reason));
        QVERIFY(result.pages > 1);
        QCOMPARE(pdfPageCount(path), result.pages);
        const std::optional<QStringList> pages = pdfPages(path);
        QVERIFY(pages);
        QVERIFY(pages->last().contains(PageNumberText(result.pages, result.pages)));
        QVERIFY(pages->last().contains(QStringLiteral("200")));
    }

    // A printer that cannot start (here one that writes a PDF into a folder
    // that does not exist) prints nothing and says so.
    void printerNotReady()
    {
        Window window(DocumentKind::Text, u8("строка\r\n"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("нет такой папки/out.pdf")));
        const PrintResult result = PagePrinter::print(printer, window.source(), {});
        QCOMPARE(result.status, PrintResult::Status::Failed);
        QCOMPARE(result.reason, QStringLiteral("Принтер не готов к печати."));
    }

    // A page too small for a line of text between its header and footer
    // fails instead of counting pages for ever.
    void noRoom()
    {
        Window window(DocumentKind::Text, u8("строка\r\n"));
        QImage strip(400, 20, QImage::Format_RGB32);
        QPainter painter(&strip);
        PagePrinter printer(window.source(), {}, true);
        const PrintResult result = printer.layOut(painter);
        QCOMPARE(result.status, PrintResult::Status::Failed);
        QCOMPARE(result.reason,
                 QStringLiteral("На странице не остается места для текста: уменьшите поля или выберите бумагу больше."));
    }

    // The screen's colours only on a colour printer: the font's and the
    // markup's, on a page painted as a printer would.
    void colours_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("foreIndex");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<bool>("expected");
        const QByteArray plain = u8("красный текст\r\n");
        const QByteArray markup = u8("<p class=\"x\">текст</p>\r\n");
        QTest::newRow("red text, colour printer") << DocumentKind::Text << plain << 12 << true << true;
        QTest::newRow("red text, black and white") << DocumentKind::Text << plain << 12 << false << false;
        QTest::newRow("black text, colour printer") << DocumentKind::Text << plain << 0 << true << false;
        QTest::newRow("markup, colour printer") << DocumentKind::Html << markup << 0 << true << true;
        QTest::newRow("markup, black and white") << DocumentKind::Html << markup << 0 << false << false;
    }
    void colours()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(QByteArray, text);
        QFETCH(int, foreIndex);
        QFETCH(bool, colour);
        QFETCH(bool, expected);
        EditorFont font;
        font.foreIndex = foreIndex;
        Window window(kind, text, font);
        QImage page(600, 800, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        PrintOptions options;
        options.html = PrintOptions::Html::Markup;
        PagePrinter printer(window.source(), options, colour);
        const PrintResult result = printer.layOut(painter);
        QVERIFY2(result.ok(), qPrintable(result.reason));
        printer.paintPage(painter, 0);
        painter.end();
        QCOMPARE(hasColour(page), expected);
    }

    // The marks of the moment (a misspelt word, a search's matches, the tag
    // at the caret) stay on the screen: the page is the same with them.
    void marksStayOnScreen_data()
    {
        QTest::addColumn<DocumentKind>("kind");
        QTest::addColumn<Indicator>("mark");
        QTest::newRow("misspelt word") << DocumentKind::Text << Indicator::Spelling;
        QTest::newRow("search match") << DocumentKind::Text << Indicator::SearchMatch;
        QTest::newRow("tag and its partner") << DocumentKind::Html << Indicator::PairedTag;
        QTest::newRow("tag without partner") << DocumentKind::Html << Indicator::UnpairedTag;
    }
    void marksStayOnScreen()
    {
        QFETCH(DocumentKind, kind);
        QFETCH(Indicator, mark);
        Window window(kind, u8("<p>слово и ещё слово</p>\r\n"));
        const auto painted = [&] {
            QImage page(600, 300, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            PrintOptions options;
            options.html = PrintOptions::Html::Markup;
            PagePrinter printer(window.source(), options, true);
            printer.setDate(QDate(2026, 12, 14));
            if (printer.layOut(painter).ok())
                printer.paintPage(painter, 0);
            return page;
        };
        const QImage clean = painted();
        window.editor->setIndicatorStyle(mark, QsciScintillaBase::INDIC_FULLBOX);
        window.editor->setIndicatorCurrent(mark);
        window.editor->indicatorFillRange(0, window.editor->textLength());
        const QImage marked = painted();
        qsizetype differing = 0;
        for (int y = 0; y < clean.height(); ++y)
            for (int x = 0; x < clean.width(); ++x)
                differing += clean.pixel(x, y) != marked.pixel(x, y);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPrint)
#include "test_print.moc"
