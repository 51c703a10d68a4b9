// The markup builders of the Insert menu's dialogs, without any window.

#include "div_tag.h"
#include "file_links.h"
#include "font_tag.h"
#include "paragraph.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The Qt Test runner calls each private slot as a test. A slot ending in _data fills the table
// that the slot of the same name without the suffix reads row by row with QFETCH. Each builder is
// called directly with plain values and its whole string is compared, so attribute order, quoting
// and spacing are all pinned.
class TestBuilders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the two slots of a data-driven test by name. fontListsHaveDefaultRowFirst and
    // filters have no _data slot, so each runs once with no rows.
    void fontTag_data();
    void fontTag();
    void fontListsHaveDefaultRowFirst();
    void paragraphMarkup_data();
    void paragraphMarkup();
    void paragraphTag_data();
    void paragraphTag();
    void pathToFileUrl_data();
    void pathToFileUrl();
    void imageTag_data();
    void imageTag();
    void linkTag_data();
    void linkTag();
    void divTag_data();
    void divTag();
    void filters();
};

// The face, colour and size columns are list indexes. In these rows an index of 0 adds no
// attribute, and set attributes always come out in the order face, color, size. For example, 1, 4,
// 3 gives face="Arial" color="#FF0000" size="3".
void TestBuilders::fontTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("size");
    QTest::addColumn<QChar>("mark");
    QTest::addColumn<QString>("expected");

    // The mark is the character written before the hex colour: '#' normally, '{' in the dark pink
    // row, where index 11 gives "{FF00FF" instead of "#FF00FF".
    const QChar hash = QLatin1Char('#');
    const QChar brace = QLatin1Char('{');
    QTest::newRow("all rows default") << u"abc"_s << 0 << 0 << 0 << hash << u"<font>abc</font>"_s;
    QTest::newRow("Arial, red, 12pt") << u"abc"_s << 1 << 4 << 3 << hash
                                      << u"<font face=\"Arial\" color=\"#FF0000\" size=\"3\">abc</font>"_s;
    QTest::newRow("face with spaces only") << u"abc"_s << 7 << 0 << 0 << hash
                                           << u"<font face=\"Times New Roman\">abc</font>"_s;
    QTest::newRow("dark green only") << u"abc"_s << 0 << 9 << 0 << hash << u"<font color=\"#006600\">abc</font>"_s;
    // In every row the size attribute equals the chosen index: 7 gives size="7" and 4 gives
    // size="4".
    QTest::newRow("36pt is size 7") << u"abc"_s << 0 << 0 << 7 << hash << u"<font size=\"7\">abc</font>"_s;
    QTest::newRow("16pt is size 4") << u"abc"_s << 0 << 0 << 4 << hash << u"<font size=\"4\">abc</font>"_s;
    QTest::newRow("dark pink with brace mark") << u"abc"_s << 0 << 11 << 0 << brace
                                               << u"<font color=\"{FF00FF\">abc</font>"_s;
    QTest::newRow("empty text, Tahoma") << QString() << 6 << 0 << 0 << hash << u"<font face=\"Tahoma\"></font>"_s;
    // Text is placed between the tags as it stands. Markup and CR LF are not escaped, and empty
    // text gives an empty element.
    QTest::newRow("markup in text kept") << u"<b>x</b>"_s << 0 << 0 << 2 << hash
                                         << u"<font size=\"2\"><b>x</b></font>"_s;
    QTest::newRow("line break kept") << u"a\r\nb"_s << 0 << 1 << 0 << hash
                                     << u"<font color=\"#FFFFFF\">a\r\nb</font>"_s;
    // The highest indexes used, 7, 11 and 7, are the last entries of lists of 8, 12 and 8 rows, as
    // fontListsHaveDefaultRowFirst counts them.
    QTest::newRow("last rows") << u"t"_s << 7 << 11 << 7 << hash
                               << u"<font face=\"Times New Roman\" color=\"#FF00FF\" size=\"7\">t</font>"_s;
}

void TestBuilders::fontTag()
{
    QFETCH(QString, text);
    QFETCH(int, face);
    QFETCH(int, colour);
    QFETCH(int, size);
    QFETCH(QChar, mark);
    QFETCH(QString, expected);
    // mark is passed through to the builder alongside the three indexes; the result must match
    // expected character for character.
    QCOMPARE(FontTagBuilder(text, face, colour, size, mark), expected);
}

// The counts include the default row, so the real choices are 7 faces, 11 colours and 7 sizes,
// each list led by the same label.
void TestBuilders::fontListsHaveDefaultRowFirst()
{
    const QString defaultRow = u"(по умолчанию)"_s;
    QCOMPARE(FaceList().size(), 8);
    QCOMPARE(ColourNames().size(), 12);
    QCOMPARE(SizeList().size(), 8);
    QCOMPARE(FaceList().first(), defaultRow);
    QCOMPARE(ColourNames().first(), defaultRow);
    QCOMPARE(SizeList().first(), defaultRow);
}

// These rows pin a single left-to-right pass. '#' becomes <br> and '{' becomes '#', and a '#' made
// from '{' is not turned again. So "{#" gives "#<br>", not "<br><br>".
void TestBuilders::paragraphMarkup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text") << u"Hello"_s << u"Hello"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("hash is a line break") << u"one#two"_s << u"one<br>two"_s;
    QTest::newRow("brace becomes hash") << u"a{b"_s << u"a#b"_s;
    QTest::newRow("two hashes") << u"##"_s << u"<br><br>"_s;
    QTest::newRow("brace then hash, no feeding") << u"{#"_s << u"#<br>"_s;
    // Any '#' is turned, including one inside a numeric character reference: "&#169;" gives
    // "&<br>169;". Named entities such as &lt; have no '#' and pass unchanged.
    QTest::newRow("numeric reference") << u"&#169;"_s << u"&<br>169;"_s;
    QTest::newRow("entities and angle brackets kept") << u"&lt;<b>&amp;"_s << u"&lt;<b>&amp;"_s;
    QTest::newRow("CR LF kept, no br added") << u"a\r\nb"_s << u"a\r\nb"_s;
    // This undoes the '{' mark that FontTagBuilder can write. "{FF0000" inside the colour
    // attribute comes back as "#FF0000" rather than as a line break.
    QTest::newRow("colour from font button") << u"<font color=\"{FF0000\">w</font>"_s
                                             << u"<font color=\"#FF0000\">w</font>"_s;
    QTest::newRow("closing brace untouched") << u"}"_s << u"}"_s;
    QTest::newRow("Cyrillic text") << u"Привет#мир"_s << u"Привет<br>мир"_s;
}

void TestBuilders::paragraphMarkup()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ParagraphMarkup(text), expected);
}

// ParagraphTag wraps ParagraphMarkup's output in <p align="...">. The align word is inserted as
// given, and the text still gets the '#' and '{' rules, as the center and font-colour rows show.
void TestBuilders::paragraphTag_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("left, Hello") << u"left"_s << u"Hello"_s << u"<p align=\"left\">Hello</p>"_s;
    QTest::newRow("center, hash inside") << u"center"_s << u"one#two"_s
                                         << u"<p align=\"center\">one<br>two</p>"_s;
    QTest::newRow("right, empty text") << u"right"_s << QString() << u"<p align=\"right\"></p>"_s;
    QTest::newRow("left, composed font colour")
        << u"left"_s << u"Red <font color=\"{FF0000\">word</font>"_s
        << u"<p align=\"left\">Red <font color=\"#FF0000\">word</font></p>"_s;
    QTest::newRow("left, two lines") << u"left"_s << u"a\r\nb"_s << u"<p align=\"left\">a\r\nb</p>"_s;
}

void TestBuilders::paragraphTag()
{
    QFETCH(QString, word);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ParagraphTag(word, text), expected);
}

void TestBuilders::pathToFileUrl_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("drive path with space") << u"C:\\My Pictures\\cat.gif"_s << u"file:///C:/My%20Pictures/cat.gif"_s;
    QTest::newRow("Cyrillic names kept") << u"C:\\Рисунки\\кот 1.jpg"_s << u"file:///C:/Рисунки/кот%201.jpg"_s;
    QTest::newRow("hash not escaped") << u"C:\\a#1.gif"_s << u"file:///C:/a#1.gif"_s;
    QTest::newRow("percent and ampersand not escaped") << u"C:\\50%&x.gif"_s << u"file:///C:/50%&x.gif"_s;
    QTest::newRow("network path, five slashes") << u"\\\\pc\\pics\\a.gif"_s << u"file://///pc/pics/a.gif"_s;
    QTest::newRow("Unix path uses its own slash") << u"/home/user/My Pictures/cat.gif"_s
                                                  << u"file:///home/user/My%20Pictures/cat.gif"_s;
    QTest::newRow("Unix path, only one slash dropped") << u"//srv/a.gif"_s << u"file:////srv/a.gif"_s;
    QTest::newRow("root alone") << u"/"_s << u"file:///"_s;
    QTest::newRow("relative path") << u"pics\\a b.gif"_s << u"file:///pics/a%20b.gif"_s;
    QTest::newRow("two spaces") << u"C:\\a  b"_s << u"file:///C:/a%20%20b"_s;
    QTest::newRow("empty") << QString() << u"file:///"_s;
}

void TestBuilders::pathToFileUrl()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(PathToFileUrl(path), expected);
}

// The expected tags keep the order src, border, width, height, alt. Border is always written, even
// when empty. Width and height appear only when sizeOn is set, and alt only when tipOn is set,
// even if the box is empty.
void TestBuilders::imageTag_data()
{
    QTest::addColumn<QString>("border");
    QTest::addColumn<bool>("sizeOn");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("tipOn");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("expected");

    const QString src = u"<img src=\"file:///C:/My%20Pictures/cat.gif\""_s;
    QTest::newRow("size off, tip off") << u"0"_s << false << u"100"_s << u"50"_s << false << u"A cat"_s
                                       << src + u" border=\"0\">"_s;
    QTest::newRow("size on, tip off") << u"0"_s << true << u"100"_s << u"50"_s << false << u"A cat"_s
                                      << src + u" border=\"0\" width=\"100\" height=\"50\">"_s;
    QTest::newRow("size off, tip on") << u"0"_s << false << u"100"_s << u"50"_s << true << u"A cat"_s
                                      << src + u" border=\"0\" alt=\"A cat\">"_s;
    QTest::newRow("size on, tip on") << u"0"_s << true << u"100"_s << u"50"_s << true << u"A cat"_s
                                     << src + u" border=\"0\" width=\"100\" height=\"50\" alt=\"A cat\">"_s;
    QTest::newRow("border emptied") << QString() << false << QString() << QString() << false << QString()
                                    << src + u" border=\"\">"_s;
    QTest::newRow("size on, boxes empty") << u"0"_s << true << QString() << QString() << false << QString()
                                          << src + u" border=\"0\" width=\"\" height=\"\">"_s;
    QTest::newRow("tip on, empty tip") << u"0"_s << false << QString() << QString() << true << QString()
                                       << src + u" border=\"0\" alt=\"\">"_s;
    // No value is trimmed or checked as a number: " 2x", "abc" and "50%" go into the attributes
    // verbatim.
    QTest::newRow("non-numeric values verbatim") << u" 2x"_s << true << u"abc"_s << u"50%"_s << false << QString()
                                                 << src + u" border=\" 2x\" width=\"abc\" height=\"50%\">"_s;
}

// The path is the same in every row, so src is always the URL form of "C:\My Pictures\cat.gif"
// built by the pathToFileUrl rules.
void TestBuilders::imageTag()
{
    ImageTagInput input;
    input.path = u"C:\\My Pictures\\cat.gif"_s;
    QFETCH(QString, border);
    input.border = border;
    QFETCH(bool, sizeOn);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, tipOn);
    QFETCH(QString, tip);
    QFETCH(QString, expected);
    input.sizeOn = sizeOn;
    input.width = width;
    input.height = height;
    input.tipOn = tipOn;
    input.tipText = tip;
    QCOMPARE(ImageTag(input), expected);
}

// If the file text is exactly "(этот документ)", the link points into the current document. href
// is then empty, or '#' plus the bookmark name when bookmarkOn is set. Any other file text is
// turned into a file URL, and the bookmark is appended after '#'.
void TestBuilders::linkTag_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("bookmarkOn");
    QTest::addColumn<QString>("bookmark");
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString self = u"(этот документ)"_s;
    const QString file = u"C:\\Web Site\\index.html"_s;
    const QString url = u"file:///C:/Web%20Site/index.html"_s;
    const QString index = u"Index"_s;
    const QString part2 = u"part2"_s;
    // When bookmarkOn is false, the bookmark name "part2" is ignored. target="_blank" follows href
    // only when newWindow is set.
    QTest::newRow("this document, no bookmark, this window")
        << self << false << part2 << false << index << u"<a href=\"\">Index</a>"_s;
    QTest::newRow("this document, no bookmark, new window")
        << self << false << part2 << true << index << u"<a href=\"\" target=\"_blank\">Index</a>"_s;
    QTest::newRow("this document, bookmark, this window")
        << self << true << part2 << false << index << u"<a href=\"#part2\">Index</a>"_s;
    QTest::newRow("this document, bookmark, new window")
        << self << true << part2 << true << index << u"<a href=\"#part2\" target=\"_blank\">Index</a>"_s;
    QTest::newRow("file, no bookmark, this window")
        << file << false << part2 << false << index << u"<a href=\""_s + url + u"\">Index</a>"_s;
    QTest::newRow("file, no bookmark, new window")
        << file << false << part2 << true << index << u"<a href=\""_s + url + u"\" target=\"_blank\">Index</a>"_s;
    QTest::newRow("file, bookmark, this window")
        << file << true << part2 << false << index << u"<a href=\""_s + url + u"#part2\">Index</a>"_s;
    QTest::newRow("file, bookmark, new window") << file << true << part2 << true << index
                                                << u"<a href=\""_s + url + u"#part2\" target=\"_blank\">Index</a>"_s;
    // An empty bookmark name still adds the '#', giving href="#" or a URL ending in '#'.
    QTest::newRow("this document, bookmark with empty name")
        << self << true << QString() << false << index << u"<a href=\"#\">Index</a>"_s;
    QTest::newRow("file, bookmark with empty name")
        << file << true << QString() << false << index << u"<a href=\""_s + url + u"#\">Index</a>"_s;
    QTest::newRow("empty link text") << self << true << part2 << false << QString() << u"<a href=\"#part2\"></a>"_s;
    // The match is case-sensitive: a capital Э makes the text an ordinary relative path, so the
    // space becomes %20 under the file URL prefix.
    QTest::newRow("file text differing only in case is a file")
        << u"(Этот документ)"_s << false << QString() << false << index
        << u"<a href=\"file:///(Этот%20документ)\">Index</a>"_s;
    QTest::newRow("Unix file path") << u"/srv/web/a b.html"_s << false << QString() << false << index
                                    << u"<a href=\"file:///srv/web/a%20b.html\">Index</a>"_s;
}

void TestBuilders::linkTag()
{
    LinkTagInput input;
    QFETCH(QString, file);
    QFETCH(bool, bookmarkOn);
    QFETCH(QString, bookmark);
    QFETCH(bool, newWindow);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    input.fileText = file;
    input.bookmarkOn = bookmarkOn;
    input.bookmarkName = bookmark;
    input.newWindow = newWindow;
    input.linkText = text;
    QCOMPARE(LinkTag(input), expected);
}

// The unit suffix, "px" or "%", is appended to whatever was typed. An attribute is left out only
// when its box is empty, and width always comes before height.
void TestBuilders::divTag_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<bool>("widthPercent");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("heightPercent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString hello = u"Hello"_s;
    QTest::newRow("100 px, 50 percent") << u"100"_s << false << u"50"_s << true << hello
                                        << u"<div width=\"100px\" height=\"50%\">Hello</div>"_s;
    QTest::newRow("height only in px") << QString() << false << u"50"_s << false << hello
                                       << u"<div height=\"50px\">Hello</div>"_s;
    QTest::newRow("width only in percent") << u"80"_s << true << QString() << false << hello
                                           << u"<div width=\"80%\">Hello</div>"_s;
    QTest::newRow("both empty") << QString() << true << QString() << true << hello << u"<div>Hello</div>"_s;
    QTest::newRow("empty text") << u"100"_s << false << QString() << false << QString()
                                << u"<div width=\"100px\"></div>"_s;
    QTest::newRow("letters in width") << u"abc"_s << false << QString() << false << hello
                                      << u"<div width=\"abcpx\">Hello</div>"_s;
    // The typed text is not parsed, so "100px" with pixels chosen becomes "100pxpx". A single
    // space counts as a value and gives " px".
    QTest::newRow("unit typed and chosen") << u"100px"_s << false << QString() << false << hello
                                           << u"<div width=\"100pxpx\">Hello</div>"_s;
    QTest::newRow("one space is not empty") << u" "_s << false << QString() << false << hello
                                            << u"<div width=\" px\">Hello</div>"_s;
    QTest::newRow("two lines kept") << QString() << false << QString() << false << u"a\r\nb"_s
                                    << u"<div>a\r\nb</div>"_s;
    QTest::newRow("both percent") << u"10"_s << true << u"20"_s << true << hello
                                  << u"<div width=\"10%\" height=\"20%\">Hello</div>"_s;
}

void TestBuilders::divTag()
{
    QFETCH(QString, width);
    QFETCH(bool, widthPercent);
    QFETCH(QString, height);
    QFETCH(bool, heightPercent);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Each bool column picks the unit for its own dimension, so the rows can mix pixels and
    // percent between width and height.
    QCOMPARE(DivTag(width, widthPercent ? DivUnit::Percent : DivUnit::Pixels, height,
                    heightPercent ? DivUnit::Percent : DivUnit::Pixels, text),
             expected);
}

// Both filters are pairs of a label and a pattern list, each part ending in '|'. The image pair is
// repeated unchanged inside kLinkFilter. The strings are compared whole, so every space and
// separator counts.
void TestBuilders::filters()
{
    QCOMPARE(kImageFilter, u"Изображения (*.bmp, *.gif, *.jpg, *.jpeg, *.png)|*.bmp; *.gif; *.jpg; *.jpeg; *.png|"
                           u"Все файлы (*.*)|*.*|"_s);
    QCOMPARE(kLinkFilter, u"HTML документы (*.asp, *.htm, *.html, *.hta)|*.asp; *htm; *.html; *.hta|"
                          u"Изображения (*.bmp, *.gif, *.jpg, *.jpeg, *.png)|*.bmp; *.gif; *.jpg; *.jpeg; *.png|"
                          u"Все файлы (*.*)|*.*|"_s);
}

// The builders work on plain strings, so the test starts without any application object.
QTEST_APPLESS_MAIN(TestBuilders)
#include "test_builders.moc"
