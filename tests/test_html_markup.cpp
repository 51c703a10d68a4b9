// HTML windows colour their markup and mark the tag at the caret with its
// partner; text windows keep no styles at all. The colour table reads on
// light and dark backgrounds, and on every background font.ini can name.

#include "document_form.h"
#include "html_colours.h"
#include "html_markup.h"
#include "sci_editor.h"
#include "settings.h"

#include <Qsci/qscilexerhtml.h>

#include <QKeyEvent>
#include <QtTest>

namespace {

using Sci = QsciScintillaBase;
using Lexer = QsciLexerHTML;

long sci(SciEditor *editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor->SendScintilla(message, wParam, lParam);
}

// Scintilla keeps colours as 0xBBGGRR.
quint32 rgbOf(long bgr)
{
    return quint32(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
}

QString hex(quint32 rgb)
{
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

// A document window of that kind, shown offscreen with font.ini's font.
struct Window {
    DocumentForm form;
    SciEditor *editor;

    explicit Window(DocumentKind kind, const EditorFont &font = EditorFont{})
        : form(kind, DocumentForm::MayClose()), editor(form.editor())
    {
        form.resize(640, 400);
        form.applyFont(font);
        form.show();
    }
    void setText(const QByteArray &utf8) { form.textBox().setText(utf8); }
    long styleAt(qint64 position) { return editor->styleAt(position); }
    long endStyled() { return sci(editor, Sci::SCI_GETENDSTYLED); }

    // The text with the runs of the tag indicators shown: [ ] paired, { } unpaired.
    QString marks()
    {
        const QByteArray text = form.textBox().text();
        QByteArray out;
        int paired = 0;
        int unpaired = 0;
        for (qsizetype at = 0; at <= text.size(); ++at) {
            const auto value = [&](Indicator indicator) { return at < text.size() ? editor->indicatorValueAt(indicator, at) : 0; };
            const int p = value(Indicator::PairedTag);
            const int u = value(Indicator::UnpairedTag);
            if (paired && !p)
                out += ']';
            if (unpaired && !u)
                out += '}';
            if (!paired && p)
                out += '[';
            if (!unpaired && u)
                out += '{';
            paired = p;
            unpaired = u;
            if (at < text.size())
                out += text[at];
        }
        return QString::fromUtf8(out);
    }
};

// The text with ‸ taken out, and where it was.
std::pair<QByteArray, qint64> caretIn(const QString &marked)
{
    const qsizetype at = marked.indexOf(QChar(0x2038));
    QString text = marked;
    if (at >= 0)
        text.remove(at, 1);
    return {text.toUtf8(), at < 0 ? -1 : marked.left(at).toUtf8().size()};
}

const char *const kRoleNames[kHtmlRoleCount] = {"tag",         "attribute name", "attribute value", "comment",    "entity",
                                                "declaration", "script",         "style sheet",     "paired tag", "unpaired tag"};

} // namespace

class TestHtmlMarkup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void documentStyles_data();
    void documentStyles();
    void loadLeavesColouringToSight();
    void tableReads();
    void backgrounds_data();
    void backgrounds();
    void tagMarks_data();
    void tagMarks();
    void marksFollowTyping();
    void styleSheetInSight();
};

// Each kind of markup gets its style from the lexer in an HTML window; a text
// window's document has no styles to get, and its changes still reach the
// editor's listeners alone.
void TestHtmlMarkup::documentStyles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("styles");

    QTest::newRow("text window: no style bytes") << int(DocumentKind::Text) << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("HTML window: the lexer's styles")
        << int(DocumentKind::Html)
        << QList<int>{Lexer::SGMLCommand, Lexer::Tag, Lexer::Attribute, Lexer::HTMLDoubleQuotedString, Lexer::Default,
                      Lexer::Entity, Lexer::HTMLComment, Lexer::JavaScriptWord, Lexer::JavaScriptDoubleQuotedString};
}

void TestHtmlMarkup::documentStyles()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, styles);
    const bool html = DocumentKind(kind) == DocumentKind::Html;
    Window window{DocumentKind(kind)};
    const QByteArray text = "<!DOCTYPE html>\r\n<p class=\"ё\">текст &amp; b</p><!-- c -->\r\n"
                            "<script>var s = \"</p>\";</script>\r\n";
    window.setText(text);
    sci(window.editor, Sci::SCI_COLOURISE, 0, -1);
    // Where each kind of markup is: DOCTYPE, <p, class, "ё", текст, &amp;, the comment, var, "</p>".
    const QList<QByteArray> probes = {"DOCTYPE", "<p", "class", "\"\xD1\x91\"", "\xD1\x82\xD0\xB5", "&amp;", "<!--", "var", "\"</p>\""};
    QList<int> seen;
    for (const QByteArray &probe : probes)
        seen << int(window.styleAt(text.indexOf(probe)));
    QCOMPARE(seen, styles);

    const long options = sci(window.editor, Sci::SCI_GETDOCUMENTOPTIONS);
    QCOMPARE(bool(options & Sci::SC_DOCUMENTOPTION_STYLES_NONE), !html);
    QCOMPARE(sci(window.editor, Sci::SCI_GETLEXER) == Sci::SCLEX_HTML, html);
    QCOMPARE(window.form.markup() != nullptr, html);
    // Style changes never reach QScintilla's own accessibility hook, which
    // counts characters from the start at each change it hears of.
    QCOMPARE(sci(window.editor, Sci::SCI_GETMODEVENTMASK), SciEditor::kChangeEvents);
}

// Loading styles nothing; the first paint colours what is in sight, not the
// rest of a long document; the end, once shown, is coloured while idle.
void TestHtmlMarkup::loadLeavesColouringToSight()
{
    QByteArray text;
    for (int line = 0; text.size() < 4 << 20; ++line)
        text += "<p class=\"x\" title=\"строка " + QByteArray::number(line) + "\">Съешь же ещё &amp; чаю</p>\r\n";
    Window window{DocumentKind::Html};
    QVERIFY(QTest::qWaitForWindowExposed(&window.form));
    window.setText(text);
    QCOMPARE(window.endStyled(), 0L);
    window.editor->viewport()->repaint();
    QTRY_VERIFY_WITH_TIMEOUT(window.endStyled() > 0, 5000);
    QCOMPARE(window.styleAt(0), long(Lexer::Tag));
    // Whatever the idle time did meanwhile, it stops at the view.
    QTest::qWait(200);
    const long styled = window.endStyled();
    QVERIFY2(styled < text.size() / 100, qPrintable(QStringLiteral("%1 of %2 bytes styled").arg(styled).arg(text.size())));

    window.editor->goToPosition(text.size());
    const qint64 lastLine = text.lastIndexOf("<p", text.size() - 3);
    QTRY_VERIFY_WITH_TIMEOUT(window.endStyled() > lastLine, 60000);
    QCOMPARE(window.styleAt(lastLine), long(Lexer::Tag));
    QCOMPARE(window.styleAt(lastLine + 3), long(Lexer::Attribute));
}

// The table's own colours read on white and black, and tell apart.
void TestHtmlMarkup::tableReads()
{
    const auto &table = HtmlColourTable();
    for (int i = 0; i < kHtmlRoleCount; ++i) {
        QCOMPARE(int(table[size_t(i)].role), i);
        if (!IsTextRole(table[size_t(i)].role))
            continue;
        const double light = ContrastRatio(table[size_t(i)].onLight, 0xFFFFFF);
        const double dark = ContrastRatio(table[size_t(i)].onDark, 0x000000);
        QVERIFY2(light >= kReadableContrast, qPrintable(QStringLiteral("%1 on white: %2").arg(QLatin1String(kRoleNames[i])).arg(light)));
        QVERIFY2(dark >= kReadableContrast, qPrintable(QStringLiteral("%1 on black: %2").arg(QLatin1String(kRoleNames[i])).arg(dark)));
        for (int j = 0; j < i; ++j) {
            QVERIFY2(table[size_t(i)].onLight != table[size_t(j)].onLight, kRoleNames[i]);
            QVERIFY2(table[size_t(i)].onDark != table[size_t(j)].onDark, kRoleNames[i]);
        }
    }
}

// Every background font.ini can name: the set its lightness calls for, each
// text colour readable on it, and the window's styles in those colours over
// it, plain text in the font's own colour.
void TestHtmlMarkup::backgrounds_data()
{
    QTest::addColumn<int>("backIndex");
    QTest::addColumn<bool>("dark");

    const char *const names[16] = {"black", "navy", "green", "teal", "maroon", "purple", "olive", "silver",
                                   "grey", "blue", "lime", "cyan", "red", "magenta", "yellow", "white (the default)"};
    const QList<int> darkOnes = {0, 1, 2, 3, 4, 5, 9};
    for (int index = 0; index < 16; ++index)
        QTest::newRow(names[index]) << index << darkOnes.contains(index);
}

void TestHtmlMarkup::backgrounds()
{
    QFETCH(int, backIndex);
    QFETCH(bool, dark);
    const quint32 background = PaletteColour(backIndex);
    QCOMPARE(IsDarkBackground(background), dark);
    for (int i = 0; i < kHtmlRoleCount; ++i) {
        const HtmlRoleColours &row = HtmlColourTable()[size_t(i)];
        const quint32 chosen = HtmlColour(row.role, background);
        if (!IsTextRole(row.role)) {
            QCOMPARE(hex(chosen), hex(dark ? row.onDark : row.onLight));
            continue;
        }
        const double contrast = ContrastRatio(chosen, background);
        QVERIFY2(contrast >= kReadableContrast,
                 qPrintable(QStringLiteral("%1 %2 on %3: %4").arg(QLatin1String(kRoleNames[i]), hex(chosen), hex(background)).arg(contrast)));
        // A colour that reads as it is stays as it is.
        if (ContrastRatio(dark ? row.onDark : row.onLight, background) >= kReadableContrast)
            QCOMPARE(hex(chosen), hex(dark ? row.onDark : row.onLight));
    }

    EditorFont font;
    font.backIndex = backIndex;
    font.foreIndex = dark ? 15 : 0;
    Window window{DocumentKind::Html, font};
    const auto fore = [&](int style) { return hex(rgbOf(sci(window.editor, Sci::SCI_STYLEGETFORE, style))); };
    const auto back = [&](int style) { return hex(rgbOf(sci(window.editor, Sci::SCI_STYLEGETBACK, style))); };
    QCOMPARE(fore(Lexer::Default), hex(PaletteColour(font.foreIndex)));
    QCOMPARE(fore(Lexer::Tag), hex(HtmlColour(HtmlRole::Tag, background)));
    QCOMPARE(fore(Lexer::HTMLDoubleQuotedString), hex(HtmlColour(HtmlRole::AttributeValue, background)));
    QCOMPARE(fore(Lexer::JavaScriptWord), hex(HtmlColour(HtmlRole::Script, background)));
    for (const int style : {int(Lexer::Default), int(Lexer::Tag), int(Lexer::HTMLComment), int(Lexer::JavaScriptDefault)})
        QCOMPARE(back(style), hex(background));
    QCOMPARE(hex(rgbOf(window.editor->indicatorFore(Indicator::StyleSheet))),
             hex(HtmlColour(HtmlRole::StyleSheet, background)));

    // Changed in the options: the colours follow.
    font.backIndex = dark ? 15 : 0;
    font.foreIndex = dark ? 0 : 15;
    window.form.applyFont(font);
    QCOMPARE(fore(Lexer::Default), hex(PaletteColour(font.foreIndex)));
    QCOMPARE(fore(Lexer::Tag), hex(HtmlColour(HtmlRole::Tag, PaletteColour(font.backIndex))));
    QCOMPARE(back(Lexer::Entity), hex(PaletteColour(font.backIndex)));
}

// Through a window: the caret put in a tag's name marks it and its partner,
// [ ] paired, { } unpaired. To see marks go as well as come, the caret is
// first put in a pair the test adds at the end, <q></q>.
void TestHtmlMarkup::tagMarks_data()
{
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("expected");

    QTest::newRow("start tag and its end, nested twin skipped")
        << QStringLiteral("<d‸iv class=\"ё\">a<div>b</div></div>") << QStringLiteral("[<div] class=\"ё\">a<div>b</div>[</div]>");
    QTest::newRow("end tag, caret at the name's end")
        << QStringLiteral("<DIV>a<div>b</div></div‸>") << QStringLiteral("[<DIV]>a<div>b</div>[</div]>");
    QTest::newRow("never ended") << QStringLiteral("<ul>\r\n<l‸i>x\r\n</ul>") << QStringLiteral("<ul>\r\n{<li}>x\r\n</ul>");
    QTest::newRow("stray end tag") << QStringLiteral("<p>x</p></‸p>") << QStringLiteral("<p>x</p>{</p}>");
    QTest::newRow("self-closing") << QStringLiteral("a<‸br/>b") << QStringLiteral("a[<br]/>b");
    QTest::newRow("in a script's string")
        << QStringLiteral("<script>s = \"</d‸iv>\";</script>") << QStringLiteral("<script>s = \"</div>\";</script>");
    QTest::newRow("in a comment") << QStringLiteral("<!-- <d‸iv> -->") << QStringLiteral("<!-- <div> -->");
    QTest::newRow("caret in text") << QStringLiteral("<b>te‸xt</b>") << QStringLiteral("<b>text</b>");
}

void TestHtmlMarkup::tagMarks()
{
    QFETCH(QString, marked);
    QFETCH(QString, expected);
    const auto [text, caret] = caretIn(marked);
    const QByteArray tail = "<q></q>";
    Window window{DocumentKind::Html};
    window.setText(text + tail);
    window.editor->goToPosition(text.size() + 2);
    QTRY_COMPARE_WITH_TIMEOUT(window.marks(), QString::fromUtf8(text) + QStringLiteral("[<q]>[</q]>"), 5000);
    window.editor->goToPosition(caret);
    QTRY_COMPARE_WITH_TIMEOUT(window.marks(), expected + QString::fromUtf8(tail), 5000);
}

// A name typed into changes its marks.
void TestHtmlMarkup::marksFollowTyping()
{
    Window window{DocumentKind::Html};
    window.setText("<div>a</div>");
    window.editor->setFocus();
    window.editor->goToPosition(2);
    QTRY_COMPARE_WITH_TIMEOUT(window.marks(), QStringLiteral("[<div]>a[</div]>"), 5000);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(window.editor, &press);
    QTRY_COMPARE_WITH_TIMEOUT(window.marks(), QStringLiteral("{<dxiv}>a</div>"), 5000);
}

// What <style> holds, in sight, is drawn in the style sheet colour.
void TestHtmlMarkup::styleSheetInSight()
{
    Window window{DocumentKind::Html};
    const QByteArray text = "<p>a</p>\r\n<style>\r\np { color: red }\r\n</style>\r\n<p>b</p>";
    window.setText(text);
    const qint64 start = text.indexOf("<style>") + 7;
    const qint64 end = text.indexOf("</style>");
    const auto marked = [&] {
        QList<qint64> positions;
        for (qint64 at = 0; at < text.size(); ++at)
            if (window.editor->indicatorValueAt(Indicator::StyleSheet, at))
                positions << at;
        return positions;
    };
    QList<qint64> expected;
    for (qint64 at = start; at < end; ++at)
        expected << at;
    QTRY_COMPARE_WITH_TIMEOUT(marked(), expected, 5000);
}

QTEST_MAIN(TestHtmlMarkup)
#include "test_html_markup.moc"
