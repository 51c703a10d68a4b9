// The partner of the HTML tag at the caret, and the style sheets in sight:
// read over text split in two at every byte, so that a junction of the
// pieces inside a name, a comment's mark or a script's end tag can neither
// hide a tag nor invent one.
//
// A case is written as its text with marks that are taken out before the
// search: ‸ the caret, ⟦ ⟧ around the tag the caret is in, ⟨ ⟩ around its
// partner, « » around a style sheet's part in sight.

#include "html_scan.h"
#include "tag_match.h"

#include <QtTest>

namespace {

// Positions are byte offsets into the UTF-8 text left after the marks are taken out, the same
// offsets MatchTag and StyleSheetRanges use. Only start and end of tag and partner are filled
// here; partner() works out the name bounds with nameOf.
struct Marked {
    QByteArray text;
    qint64 caret = -1;
    TagSpan tag;     // start and end only
    TagSpan partner; // start and end only
    QList<std::pair<qint64, qint64>> sheets;
};

// Each mark records the output's size when it is met, so it points at the byte after it: "⟦<di‸v>"
// gives tag.start 0 and caret 3. Every other character is appended as UTF-8, so a Cyrillic letter
// before a mark moves the mark on by two bytes.
Marked unmark(const QString &marked)
{
    Marked out;
    // Holds the opening sheet mark's offset until the closing mark appends the pair, so sheets
    // come out in text order.
    qint64 sheetStart = -1;
    for (const QChar c : marked) {
        const qint64 at = out.text.size();
        // Every mark character is compared against the current character in turn; a character that
        // matches none of them is text.
        if (c == QChar(0x2038))
            out.caret = at;
        else if (c == QChar(0x27E6))
            out.tag.start = at;
        else if (c == QChar(0x27E7))
            out.tag.end = at;
        else if (c == QChar(0x27E8))
            out.partner.start = at;
        else if (c == QChar(0x27E9))
            out.partner.end = at;
        else if (c == QChar(0x00AB))
            sheetStart = at;
        else if (c == QChar(0x00BB))
            out.sheets.append({sheetStart, at});
        else
            out.text += QString(c).toUtf8();
    }
    return out;
}

// Split 0 leaves the first piece empty and split equal to the size leaves the second empty, so the
// loops that try every split also cover the text as a single piece.
TextPieces splitAt(const QByteArray &text, qsizetype split)
{
    return TextPieces(QByteArrayView(text).first(split), QByteArrayView(text).sliced(split));
}

// Puts the pairing and every field of both spans into one string, so a failing QCOMPARE shows them
// all at once. The names array is indexed by the pairing's integer value, so its order has to
// follow TagPairing's.
QString describe(const TagMatch &match)
{
    static const char *const names[] = {"None", "Paired", "Single", "Unpaired"};
    const auto span = [](const TagSpan &tag) {
        return QStringLiteral("%1..%2 (name %3..%4%5)")
            .arg(tag.start)
            .arg(tag.end)
            .arg(tag.nameStart)
            .arg(tag.nameEnd)
            .arg(tag.closing ? QStringLiteral(", end tag") : QString());
    };
    return QLatin1String(names[int(match.pairing)]) + QStringLiteral(", tag ") + span(match.tag)
        + QStringLiteral(", partner ") + span(match.partner);
}

// Where the name of the tag from start to end lies: after "<" or "</", up to
// a space, '/' or '>'.
std::pair<qint64, qint64> nameOf(const QByteArray &text, qint64 start)
{
    // Skips the '<'; for "</div>" at 0 the name starts at 2 and ends at 5.
    qint64 at = start + 1;
    if (text[at] == '/')
        ++at;
    qint64 end = at;
    // The text's end also stops the name, so a name that runs to the end still gets bounds.
    while (end < text.size() && !QByteArrayView(" \t\r\n/>").contains(text[end]))
        ++end;
    return {at, end};
}

// A text that pushes the partner far away: lines of tags of other names.
QByteArray filler(qsizetype bytes)
{
    // Whole lines are appended until the size is reached, so the result can be up to one line
    // longer than asked. The lines hold p and b tags but never div, so they cannot pair with the
    // tags under test, and the Cyrillic words make many characters two bytes long.
    QByteArray out;
    while (out.size() < bytes)
        out += "<p class=\"x\">строка &amp; <b>ещё</b></p>\r\n";
    return out;
}

} // namespace

class TestTagMatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void partner_data();
    void partner();
    void reach_data();
    void reach();
    void styleSheets_data();
    void styleSheets();
};

void TestTagMatch::partner_data()
{
    QTest::addColumn<QString>("marked");
    QTest::addColumn<int>("pairing");

    // Pairings go into the table as ints because the column is declared int; partner() turns them
    // back into TagPairing.
    const int paired = int(TagPairing::Paired);
    const int single = int(TagPairing::Single);
    const int unpaired = int(TagPairing::Unpaired);
    const int none = int(TagPairing::None);

    // Where the caret is in the name.
    QTest::newRow("caret at the start of a start tag's name") << QStringLiteral("⟦<‸div>⟧text⟨</div>⟩") << paired;
    QTest::newRow("caret inside the name") << QStringLiteral("⟦<di‸v>⟧text⟨</div>⟩") << paired;
    QTest::newRow("caret just after the name") << QStringLiteral("⟦<div‸>⟧text⟨</div>⟩") << paired;
    QTest::newRow("caret after the name, before attributes") << QStringLiteral("⟦<div‸ id=\"a\">⟧text⟨</div>⟩") << paired;
    QTest::newRow("caret at the start of an end tag's name") << QStringLiteral("⟨<div>⟩text⟦</‸div>⟧") << paired;
    QTest::newRow("caret at the end of an end tag's name") << QStringLiteral("⟨<div>⟩text⟦</div‸>⟧") << paired;

    // Nesting.
    QTest::newRow("outer start tag skips a nested element of its name")
        << QStringLiteral("⟦<d‸iv>⟧<div>a</div>⟨</div>⟩") << paired;
    QTest::newRow("inner start tag") << QStringLiteral("<div>⟦<d‸iv>⟧a⟨</div>⟩</div>") << paired;
    QTest::newRow("outer end tag skips a nested element of its name")
        << QStringLiteral("⟨<div>⟩<div>a</div>⟦</d‸iv>⟧") << paired;
    QTest::newRow("three deep, middle") << QStringLiteral("<ul>⟦<u‸l>⟧<ul></ul><li>x</li>⟨</ul>⟩</ul>") << paired;
    QTest::newRow("other elements between, left open")
        << QStringLiteral("⟦<t‸able>⟧<tr><td>1<td>2</tr>⟨</table>⟩") << paired;

    // Without a partner.
    QTest::newRow("start tag never ended") << QStringLiteral("⟦<d‸iv>⟧<p>text</p>") << unpaired;
    // The nested div takes the only end tag, so the outer one is left without a partner.
    QTest::newRow("start tag ended only by its nested twin")
        << QStringLiteral("⟦<d‸iv>⟧<div>a</div>") << unpaired;
    QTest::newRow("stray end tag") << QStringLiteral("<p>text</p>⟦</d‸iv>⟧") << unpaired;
    QTest::newRow("stray end tag after a closed element")
        << QStringLiteral("<div></div>⟦</d‸iv>⟧") << unpaired;
    // The first end tag closes the b element, so the second has no start tag left to pair with.
    QTest::newRow("a second end tag") << QStringLiteral("<b>x</b>⟦</‸b>⟧") << unpaired;

    // Tags that need no partner, and are passed over as partners.
    QTest::newRow("self-closing") << QStringLiteral("⟦<b‸r/>⟧") << single;
    QTest::newRow("self-closing with a space and attributes")
        << QStringLiteral("⟦<i‸mg src=\"a.png\" />⟧") << single;
    // Upper case in the name still makes it an element without contents, so it is Single.
    QTest::newRow("an element that never has contents") << QStringLiteral("a⟦<B‸R>⟧b") << single;
    QTest::newRow("self-closing twin does not count")
        << QStringLiteral("⟦<d‸iv>⟧<div/>x⟨</div>⟩") << paired;

    // What does not count.
    QTest::newRow("end tag inside a comment is passed over")
        << QStringLiteral("⟦<d‸iv>⟧<!-- </div> -->⟨</div>⟩") << paired;
    QTest::newRow("start tag inside a comment is passed over")
        << QStringLiteral("⟨<div>⟩<!-- <div> -->⟦</d‸iv>⟧") << paired;
    QTest::newRow("caret in a tag inside a comment") << QStringLiteral("<!-- <d‸iv> --></div>") << none;
    QTest::newRow("a comment that never ends swallows the end tag")
        << QStringLiteral("⟦<d‸iv>⟧<!-- </div>") << unpaired;
    // "<!-->" is a whole comment, so the div after it is a real tag.
    QTest::newRow("the shortest comment ends at once")
        << QStringLiteral("<!-->⟦<d‸iv>⟧⟨</div>⟩") << paired;
    QTest::newRow("end tag in a script's string is passed over")
        << QStringLiteral("⟦<d‸iv>⟧<script>var s = \"</div>\"; if (a<b) f();</script>⟨</div>⟩") << paired;
    QTest::newRow("caret in a tag in a script's string")
        << QStringLiteral("<div><script>var s = \"</d‸iv>\";</script></div>") << none;
    QTest::newRow("tag in a style sheet") << QStringLiteral("<style>p > <d‸iv> {}</style></div>") << none;
    QTest::newRow("script's own tags pair across its contents")
        << QStringLiteral("⟦<scr‸ipt type=\"text/javascript\">⟧if (a < b) x = \"<p>\";⟨</SCRIPT>⟩") << paired;
    // "</scripts>" does not end the script because its name is longer than "script".
    QTest::newRow("script's end tag needs the whole name")
        << QStringLiteral("⟨<script>⟩x = \"</scripts>\";⟦</scr‸ipt>⟧") << paired;
    QTest::newRow("tag in CDATA") << QStringLiteral("<![CDATA[ <d‸iv> ]]></div>") << none;
    QTest::newRow("after a declaration")
        << QStringLiteral("<!DOCTYPE html>⟦<h‸tml>⟧<body></body>⟨</html>⟩") << paired;
    QTest::newRow("the new page's template: <! -- is a declaration")
        << QStringLiteral("⟦<b‸ody>⟧\r\n<! -- Вставляйте сюда <p> -- >\r\n⟨</body>⟩") << paired;

    // Attribute values.
    QTest::newRow("Cyrillic attribute value with '>' and a tag in it")
        << QStringLiteral("⟦<p‸ title=\"Привет > <b>мир</b>\" class='ё'>⟧текст⟨</p>⟩") << paired;
    QTest::newRow("caret in a tag inside an attribute value")
        << QStringLiteral("<a title=\"<b‸>\">x</a></b>") << none;
    QTest::newRow("spaces around '=', the other quote inside a value")
        << QStringLiteral("⟦<p‸ title = \"it's > b\" alt\t=\t'say \"x>\"'>⟧c⟨</p>⟩") << paired;
    // A quote that does not follow '=' does not open a value, so the first '>' still ends the tag.
    QTest::newRow("unquoted value, quote not after '='")
        << QStringLiteral("⟦<p‸ class=x a\"b>⟧c⟨</p>⟩") << paired;

    // Names in either case.
    QTest::newRow("upper-case start, lower-case end") << QStringLiteral("⟦<D‸IV>⟧x⟨</div>⟩") << paired;
    QTest::newRow("mixed-case end, nested mixed case")
        << QStringLiteral("⟨<Div>⟩<dIV></DiV>⟦</d‸iV>⟧") << paired;
    // Names are compared whole, so br and bd do not count as b.
    QTest::newRow("names differ only in length") << QStringLiteral("⟦<b‸>⟧<br><bd></bd>x⟨</b>⟩") << paired;

    // Not in a tag's name.
    QTest::newRow("caret in text") << QStringLiteral("<div> te‸xt </div>") << none;
    QTest::newRow("caret before the '<'") << QStringLiteral("‸<div></div>") << none;
    // The caret is after '<' but before the '/', so it is not yet in a name.
    QTest::newRow("caret between '<' and '/'") << QStringLiteral("<div><‸/div>") << none;
    QTest::newRow("caret in an attribute's name") << QStringLiteral("<div cl‸ass=\"x\"></div>") << none;
    QTest::newRow("caret in an attribute's value") << QStringLiteral("<div class=\"a‸b\"></div>") << none;
    QTest::newRow("'<' and a space is text") << QStringLiteral("a < ‸b </b>") << none;
    // Without a closing '>' the last tag is not treated as one, so the caret is in no tag.
    QTest::newRow("a name being typed at the end") << QStringLiteral("<div></d‸iv") << none;
    QTest::newRow("empty text") << QStringLiteral("‸") << none;
}

// Builds the expected TagMatch from the marks, then runs MatchTag on the text split at every byte
// and requires the same answer each time.
void TestTagMatch::partner()
{
    QFETCH(QString, marked);
    QFETCH(int, pairing);
    const Marked c = unmark(marked);
    QVERIFY2(c.caret >= 0, "the case has no caret");
    TagMatch expected;
    expected.pairing = TagPairing(pairing);
    // With pairing None, tag and partner stay default-built, which is what the reset in the loop
    // makes the found match equal.
    if (expected.pairing != TagPairing::None) {
        const auto [nameStart, nameEnd] = nameOf(c.text, c.tag.start);
        // The tag counts as an end tag when the byte after its '<' is '/'.
        expected.tag = {c.tag.start, c.tag.end, nameStart, nameEnd, c.text[c.tag.start + 1] == '/'};
    }
    if (expected.pairing == TagPairing::Paired) {
        const auto [nameStart, nameEnd] = nameOf(c.text, c.partner.start);
        expected.partner = {c.partner.start, c.partner.end, nameStart, nameEnd, c.text[c.partner.start + 1] == '/'};
    }
    for (qsizetype split = 0; split <= c.text.size(); ++split) {
        // The pieces start at offset 0 of the text, and the whole text's size is passed as its
        // length, so the search may read all of it.
        TagMatch match = MatchTag(splitAt(c.text, split), 0, c.text.size(), c.caret);
        // Where a search found nothing, it says nothing of a tag.
        if (match.pairing == TagPairing::None && expected.pairing == TagPairing::None)
            match = {};
        // The split is added to both sides so a failing comparison names the split that caused it.
        const QString where = QStringLiteral(" (pieces split at %1)").arg(split);
        QCOMPARE(describe(match) + where, describe(expected) + where);
    }
}

// A search reads only so far either side of the caret: a partner beyond is
// not looked for, and a partner missing from what was read is unknown
// unless the reading reached the text's end (or start, for an end tag).
void TestTagMatch::reach_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<int>("pairing");

    // Must match the reach used in reach(). near holds at least 1024 bytes and stays within reach;
    // far holds at least 8192 bytes, twice the reach, so a tag on the other side of it is out of
    // sight.
    const qint64 reach = 4096;
    const QByteArray near = filler(reach / 4);
    const QByteArray far = filler(reach * 2);
    QTest::newRow("partner within reach, text longer")
        << QByteArray(far + "<div>" + near + "</div>" + far) << qint64(far.size() + 2) << int(TagPairing::Paired);
    // Caret 2 falls inside "div" at the text's start; the end tag lies past far, and the text goes
    // on, so the result is None, not Unpaired.
    QTest::newRow("end tag beyond reach") << QByteArray("<div>" + far + "</div>") << qint64(2) << int(TagPairing::None);
    // 5 bytes of "<div>", then far, then 3 bytes of "</d" put the caret inside the end tag's name.
    QTest::newRow("start tag beyond reach")
        << QByteArray("<div>" + far + "</div>") << qint64(5 + far.size() + 3) << int(TagPairing::None);
    // The text ends within near, so the reading reaches its end and the missing end tag is known
    // to be missing.
    QTest::newRow("never ended, reading reached the end")
        << QByteArray(far + "<div>" + near) << qint64(far.size() + 2) << int(TagPairing::Unpaired);
    QTest::newRow("never started, reading reached the start")
        << QByteArray(near + "</div>" + far) << qint64(near.size() + 3) << int(TagPairing::Unpaired);
    QTest::newRow("never ended, text goes on past the reading")
        << QByteArray("<div>" + far) << qint64(2) << int(TagPairing::None);
}

// Reads only the window TagSearchWindow gives and splits that stretch in half, so the search is
// tried on pieces that do not start at the text's start.
void TestTagMatch::reach()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, caret);
    QFETCH(int, pairing);
    const qint64 reach = 4096;
    const auto [from, to] = TagSearchWindow(caret, text.size(), reach);
    // The window may be cut by the text's ends but never reaches past reach on either side of the
    // caret.
    QVERIFY(from >= caret - reach && to <= caret + reach);
    const QByteArrayView stretch = QByteArrayView(text).sliced(from, to - from);
    const qsizetype middle = stretch.size() / 2;
    // from tells MatchTag where the pieces sit in the text, and text.size() lets it tell whether
    // the reading reached the start or the end.
    const TagMatch match = MatchTag({stretch.first(middle), stretch.sliced(middle)}, from, text.size(), caret);
    QCOMPARE(int(match.pairing), pairing);
    // The name bounds must be offsets in the whole text, not in the stretch, or these bytes would
    // not read "div".
    if (pairing != int(TagPairing::None))
        QCOMPARE(text.mid(match.tag.nameStart, match.tag.nameEnd - match.tag.nameStart), QByteArray("div"));
}

void TestTagMatch::styleSheets_data()
{
    QTest::addColumn<QString>("marked");
    QTest::addColumn<qint64>("visibleFrom");
    QTest::addColumn<qint64>("visibleTo");

    // A sight that runs to the text's end; styleSheets() cuts it down to the text's size.
    const qint64 all = std::numeric_limits<qint64>::max();
    QTest::newRow("one style sheet") << QStringLiteral("<p>a</p><style>«p { color: red }»</style><p>b</p>") << qint64(0) << all;
    QTest::newRow("two, upper case, with attributes")
        << QStringLiteral("<STYLE type=\"text/css\">«a{}»</Style>x<style media=\"print\">«b{}»</style >") << qint64(0) << all;
    // "<style>" is 7 bytes and "p { co" is 6, so sight starts at 13 and the sheet's range is cut
    // to begin there.
    QTest::newRow("sight starts inside") << QStringLiteral("<style>p { co«lor: red }»</style>") << qint64(13) << all;
    // "<style>p { c" is 12 bytes, so the range ends at 12.
    QTest::newRow("sight ends inside") << QStringLiteral("<style>«p { c»olor: red }</style>") << qint64(0) << qint64(12);
    // "<style>a{}</style>" is 18 bytes and " text " is 6, so sight covers only the text between
    // the sheets and no range is expected.
    QTest::newRow("sight between two") << QStringLiteral("<style>a{}</style> text <style>b{}</style>") << qint64(18) << qint64(24);
    QTest::newRow("in a comment") << QStringLiteral("<!-- <style>a{}</style> -->") << qint64(0) << all;
    QTest::newRow("in a script") << QStringLiteral("<script>s = '<style>a{}</style>'</script>") << qint64(0) << all;
    QTest::newRow("never ended") << QStringLiteral("<style>«a { }\r\n b { }»") << qint64(0) << all;
    // A self-closing style tag opens nothing, so the "a{}" after it is not a sheet.
    QTest::newRow("self-closing holds nothing") << QStringLiteral("<style/>a{}") << qint64(0) << all;
    // Only the style end tag ends the sheet, so "</p>" inside its contents does not.
    QTest::newRow("a '<' inside") << QStringLiteral("<style>«a::after { content: \"</p>\" }»</style>") << qint64(0) << all;
}

void TestTagMatch::styleSheets()
{
    QFETCH(QString, marked);
    QFETCH(qint64, visibleFrom);
    QFETCH(qint64, visibleTo);
    const Marked c = unmark(marked);
    // Clamps the end of sight to the text, so the rows can use all to mean the end of the text.
    visibleTo = std::min<qint64>(visibleTo, c.text.size());
    for (qsizetype split = 0; split <= c.text.size(); ++split) {
        const TextPieces pieces = splitAt(c.text, split);
        // The pieces start at offset 0, so the ranges found are offsets into the whole text.
        const HtmlText text(pieces, 0);
        const QList<std::pair<qint64, qint64>> ranges = StyleSheetRanges(text, visibleFrom, visibleTo);
        // The comparison covers order as well as bounds; a failure prints the split and every
        // range found.
        if (ranges != c.sheets) {
            QString seen;
            for (const auto &[from, to] : ranges)
                seen += QStringLiteral(" %1..%2").arg(from).arg(to);
            QFAIL(qPrintable(QStringLiteral("split at %1, found%2").arg(split).arg(seen)));
        }
    }
}

QTEST_APPLESS_MAIN(TestTagMatch)
#include "test_tag_match.moc"
