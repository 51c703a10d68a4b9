// The tag and page builders take whatever the user typed into a dialog. Each
// must put that text into its output as it is, where it claims to, or
// transform it exactly as it says (the paragraph marks, a path made a file URL).
// The output is read back piece by piece against that.

#include "codec.h"
#include "convert.h"
#include "div_tag.h"
#include "document.h"
#include "file_links.h"
#include "font_tag.h"
#include "fuzz_check.h"
#include "fuzz_text_box.h"
#include "paragraph.h"
#include "tags.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace {

// Used for the ASCII pieces of the expected markup, which are written as plain Latin-1 literals.
QString lit(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// Walks a builder's output from its start; each step names what must stand
// at the current place.
class Reading {
public:
    // Holds a reference to the output, so the string must outlive the Reading. m_at counts UTF-16
    // units from the start of the output.
    Reading(const char *builder, const QString &output) : m_builder(builder), m_output(output) {}

    // Each step must match exactly at m_at, then moves past what it matched. It returns itself, so
    // the expected markup reads as one chain of calls. An empty piece always matches and moves
    // nothing.
    Reading &then(const QString &piece)
    {
        if (!QStringView(m_output).sliced(m_at).startsWith(piece))
            fuzz::fail(m_builder, __FILE__, __LINE__,
                       "  output:   " + fuzz::shown(m_output) + "\n  at unit " + QByteArray::number(m_at)
                           + " expected: " + fuzz::shown(piece));
        m_at += piece.size();
        return *this;
    }
    Reading &then(const char *latin1) { return then(lit(latin1)); }
    Reading &then(QChar c) { return then(QString(c)); }

    // The value is expected as it is between the quotes, with no escaping. For example,
    // attribute("border", "2") expects ` border="2"`.
    Reading &attribute(const char *name, const QString &value)
    {
        return then(QLatin1Char(' ') + lit(name) + lit("=\"")).then(value).then(QLatin1Char('"'));
    }

    // "#" written as "<br>", "{" as "#", every other character as it is.
    Reading &paragraphMarkup(const QString &text)
    {
        // Goes one QChar, that is one UTF-16 unit, at a time, so surrogates and lone halves pass
        // through unchanged. For example, "a#{" must read as "a<br>#".
        for (const QChar c : text) {
            if (c == QLatin1Char('#'))
                then("<br>");
            else if (c == QLatin1Char('{'))
                then(QLatin1Char('#'));
            else
                then(c);
        }
        return *this;
    }

    // "file:///", then the path less one leading "/", with each space as
    // "%20" and each backslash as "/".
    Reading &fileUrl(const QString &path)
    {
        then("file:///");
        for (qsizetype i = path.startsWith(QLatin1Char('/')) ? 1 : 0; i < path.size(); ++i) {
            if (path[i] == QLatin1Char(' '))
                then("%20");
            else if (path[i] == QLatin1Char('\\'))
                then(QLatin1Char('/'));
            else
                then(path[i]);
        }
        return *this;
    }

    // Closes the reading: every unit of the output must have been matched, and any text left after
    // the last step fails.
    void end()
    {
        if (m_at != m_output.size())
            fuzz::fail(m_builder, __FILE__, __LINE__,
                       "  output:   " + fuzz::shown(m_output) + "\n  more after unit " + QByteArray::number(m_at));
    }

private:
    const char *m_builder;
    const QString &m_output;
    qsizetype m_at = 0;
};

// A text box that holds only a selection. Reading the selection and replacing it are allowed, and
// each other call that would change or load the text fails. replacedBy keeps the last replacement
// and replacements counts them, so the test can demand exactly one.
class SelectionBox : public fuzz::LoadingTextBox {
public:
    QByteArray selection;
    QByteArray replacedBy;
    int replacements = 0;

    QByteArrayView textView() const override { return selection; }
    void setText(QByteArrayView) override { fuzz::fail("WrapSelection set the whole text", __FILE__, __LINE__); }
    void clearText() override { fuzz::fail("WrapSelection cleared the text", __FILE__, __LINE__); }
    QByteArray selectedText() const override { return selection; }
    void replaceSelection(QByteArrayView utf8) override
    {
        replacedBy = utf8.toByteArray();
        ++replacements;
    }
    void beginLoad(qsizetype) override { fuzz::fail("WrapSelection loaded", __FILE__, __LINE__); }
    void appendLoaded(QByteArrayView) override { fuzz::fail("WrapSelection loaded", __FILE__, __LINE__); }
    void endLoad() override { fuzz::fail("WrapSelection loaded", __FILE__, __LINE__); }
    // Taking an edit hook is harmless here, so it is accepted without failing.
    void setEditHook(EditHook) override {}
    bool replayEdit(qint64, qint64, QByteArrayView) override
    {
        fuzz::fail("WrapSelection replayed an edit", __FILE__, __LINE__);
        return false;
    }
};

// A window of HTML kind that is never modified. WrapSelection may only read its kind, caption and
// text box, and every other call fails.
class SelectionWindow : public DocumentWindow {
public:
    SelectionBox box;
    DocumentKind kind() const override { return DocumentKind::Html; }
    QString caption() const override { return QStringLiteral("HTML документ 1"); }
    void setCaption(const QString &) override { fuzz::fail("WrapSelection set the caption", __FILE__, __LINE__); }
    bool modified() const override { return false; }
    void markModified() override { fuzz::fail("WrapSelection marked the window", __FILE__, __LINE__); }
    TextBox &textBox() override { return box; }
    void applyFont(const EditorFont &) override { fuzz::fail("WrapSelection set the font", __FILE__, __LINE__); }
    void showFormat(const TextFormat &) override { fuzz::fail("WrapSelection showed a format", __FILE__, __LINE__); }
    void setNotice(const QString &) override { fuzz::fail("WrapSelection set a notice", __FILE__, __LINE__); }
    void setReadOnly(bool) override { fuzz::fail("WrapSelection set read-only", __FILE__, __LINE__); }
    ViewPlace place() const override { fuzz::fail("WrapSelection read the place", __FILE__, __LINE__); }
    void setPlace(const ViewPlace &) override { fuzz::fail("WrapSelection set the place", __FILE__, __LINE__); }
    void showFileBar(FileBar) override { fuzz::fail("WrapSelection showed the file bar", __FILE__, __LINE__); }
};

} // namespace

// Reads its input in a fixed order, so one input always gives the same texts, switches and rows to
// each builder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // Texts as the code page has them, or as any UTF-16 units at all (lone
    // surrogates included), which a dialog's text box can also hold.
    const bool anyUnits = in.ConsumeBool();
    // Takes up to 512 bytes per text. In raw mode each byte pair becomes one little-endian unit,
    // and an odd last byte is dropped. For example, bytes 41 00 3D give the single unit U+0041.
    const auto text = [&] {
        const std::string s = in.ConsumeRandomLengthString(512);
        if (!anyUnits)
            return cp1251::toQString(QByteArrayView(s.data(), qsizetype(s.size())));
        QString units;
        for (size_t i = 0; i + 1 < s.size(); i += 2)
            units += QChar(char16_t(static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1]) << 8));
        return units;
    };
    // Rows run from -2 to 13, so the builders also meet rows below zero and rows past the end of
    // their lists.
    const auto row = [&] { return in.ConsumeIntegralInRange<int>(-2, 13); };

    // Each text is consumed in turn, a first, because the provider hands out its bytes in
    // sequence.
    const QString a = text(), b = text(), c = text(), d = text(), e = text();

    {
        const QString out = BookmarkTag(a, b);
        Reading("BookmarkTag", out).then("<a name=\"#").then(a).then("\">").then(b).then("</a>").end();
    }
    {
        const int faceRow = row(), colourRow = row(), sizeRow = row();
        const QChar mark = in.ConsumeBool() ? QLatin1Char('{') : QLatin1Char('#');
        const QString out = FontTagBuilder(a, faceRow, colourRow, sizeRow, mark);
        Reading r("FontTagBuilder", out);
        r.then("<font");
        // Row 0 adds no face, like an out-of-range row, even though it lies inside the list. The
        // same holds for colour and size below.
        if (faceRow > 0 && faceRow < FaceList().size())
            r.attribute("face", FaceList()[faceRow]);
        if (colourRow > 0 && colourRow < ColourTable().size()) {
            const QString hex = ColourTable()[colourRow].hex;
            // The colour table must give six upper-case hex digits. The mark chosen above ('{' or
            // '#') is written in front of them.
            FUZZ_CHECK(hex.size() == 6 && hex == hex.toUpper());
            r.attribute("color", mark + hex);
        }
        if (sizeRow > 0 && sizeRow < SizeList().size())
            r.attribute("size", QString::number(sizeRow));
        r.then(">").then(a).then("</font>").end();
    }
    {
        const QString out = ParagraphMarkup(a);
        Reading("ParagraphMarkup", out).paragraphMarkup(a).end();
        // The first argument is the alignment, written as it is. The second is the text, which
        // gets the paragraph marks.
        const QString tag = ParagraphTag(b, a);
        Reading("ParagraphTag", tag).then("<p align=\"").then(b).then("\">").paragraphMarkup(a).then("</p>").end();
    }
    {
        const QString url = PathToFileUrl(a);
        Reading("PathToFileUrl", url).fileUrl(a).end();
    }
    {
        ImageTagInput image;
        image.path = a;
        image.border = b;
        image.sizeOn = in.ConsumeBool();
        image.width = c;
        image.height = d;
        image.tipOn = in.ConsumeBool();
        image.tipText = e;
        const QString out = ImageTag(image);
        Reading r("ImageTag", out);
        // The border attribute is always present. Width with height, and alt, appear only when
        // their switches are on.
        r.then("<img src=\"").fileUrl(a).then("\"").attribute("border", b);
        if (image.sizeOn)
            r.attribute("width", c).attribute("height", d);
        if (image.tipOn)
            r.attribute("alt", e);
        r.then(">").end();
    }
    {
        LinkTagInput link;
        // kThisDocument stands for a link inside the page: no file URL is written, only the
        // optional "#" and bookmark name.
        link.fileText = in.ConsumeBool() ? kThisDocument : a;
        link.bookmarkOn = in.ConsumeBool();
        link.bookmarkName = b;
        link.newWindow = in.ConsumeBool();
        link.linkText = c;
        const QString out = LinkTag(link);
        Reading r("LinkTag", out);
        r.then("<a href=\"");
        if (link.fileText != kThisDocument)
            r.fileUrl(link.fileText);
        if (link.bookmarkOn)
            r.then("#").then(b);
        r.then("\"");
        if (link.newWindow)
            r.attribute("target", lit("_blank"));
        r.then(">").then(c).then("</a>").end();
    }
    {
        const DivUnit widthUnit = in.ConsumeBool() ? DivUnit::Percent : DivUnit::Pixels;
        const DivUnit heightUnit = in.ConsumeBool() ? DivUnit::Percent : DivUnit::Pixels;
        const auto suffix = [](DivUnit unit) { return lit(unit == DivUnit::Percent ? "%" : "px"); };
        // The text goes inside the div. A width or height left empty gives no attribute, and a
        // filled one gets "%" or "px" by its unit.
        const QString out = DivTag(b, widthUnit, c, heightUnit, a);
        Reading r("DivTag", out);
        r.then("<div");
        if (!b.isEmpty())
            r.attribute("width", b + suffix(widthUnit));
        if (!c.isEmpty())
            r.attribute("height", c + suffix(heightUnit));
        r.then(">").then(a).then("</div>").end();
    }
    {
        // The selection is a as UTF-8. The single replacement must be b, then a, then c, each as
        // UTF-8.
        SelectionWindow window;
        window.box.selection = a.toUtf8();
        WrapSelection(window, b, c);
        FUZZ_CHECK(window.box.replacements == 1);
        FUZZ_CHECK_EQ(window.box.replacedBy, b.toUtf8() + a.toUtf8() + c.toUtf8());
    }
    {
        ConvertRequest request;
        request.targetPath = a;
        request.title = b;
        request.showTitleHeading = in.ConsumeBool();
        request.indent = in.ConsumeBool();
        request.applyFormat = in.ConsumeBool();
        request.faceRow = row();
        request.colourRow = row();
        request.sizeRow = row();
        // The request is refused exactly when the target path or the title is empty, and the
        // refusal is always the same kConvertRefusal text.
        const bool refused = !ValidateRequest(request).isEmpty();
        FUZZ_CHECK(refused == (a.isEmpty() || b.isEmpty()));
        if (refused)
            FUZZ_CHECK_EQ(ValidateRequest(request), kConvertRefusal);

        // The document's text as the editor holds it: any bytes at all.
        const std::string body = in.ConsumeRemainingBytesAsString();
        const QByteArrayView bodyText(body.data(), qsizetype(body.size()));
        const QList<QByteArray> lines = HtmlPageLines(request, bodyText);
        const QByteArray title = b.toUtf8();
        // The fixed head of the page. A line holding one space stands between </head> and <body>.
        QList<QByteArray> expected = {"<html>", "<head>", "<title>" + title + "</title>", "</head>", " ", "<body>"};
        if (request.showTitleHeading)
            expected << "<h1>" + title + "</h1>";
        if (request.indent)
            expected << "<blockquote>";
        if (request.applyFormat) {
            // The font tag the dialog's rows make, with the text inside it.
            const QByteArray empty = FontTagBuilder(QString(), request.faceRow, request.colourRow, request.sizeRow,
                                                    QLatin1Char('#'))
                                         .toUtf8();
            FUZZ_CHECK(empty.endsWith("></font>"));
            expected << empty.chopped(7) + bodyText.toByteArray() + "</font>";
        } else {
            expected << bodyText.toByteArray();
        }
        if (request.indent)
            expected << "</blockquote>";
        expected << "</body>" << "</html>";
        // The page must have just as many lines as expected, and then each line must equal its
        // expected one.
        FUZZ_CHECK(lines.size() == expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            FUZZ_CHECK_EQ(lines[i], expected[i]);
    }
    {
        // The name offered for a converted page.
        const QString name = DefaultHtmlName(d);
        // A name starting with that word gives no name. Otherwise the last four units of d are
        // replaced by ".html". For example, "notes.txt" gives "notes.html", and a name shorter
        // than four units gives just ".html".
        if (d.startsWith(QStringLiteral("Текс")))
            FUZZ_CHECK(name.isEmpty());
        else
            Reading("DefaultHtmlName", name).then(d.first(std::max<qsizetype>(d.size() - 4, 0))).then(".html").end();
    }
    // A finished run returns zero, as the libFuzzer entry point expects.
    return 0;
}
