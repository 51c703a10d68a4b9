// The page the preview draws: a page naming many places loses the names no
// link points to, and nothing else.

#include "preview_html.h"

#include <QtTest>

// Checks PreviewHtml through a Qt data-driven test: the data slot fills a table of rows pairing a
// page with what PreviewHtml should return, and Qt runs the test slot once per row, fetching both
// columns by name.
class TestPreviewHtml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anchorsNothingLinksTo_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QByteArray>("page");
        // The limit is two places in every row.
        QTest::newRow("two places: kept")
            << QByteArray("<p id=\"a\">1</p><a name=\"b\">2</a>") << QByteArray("<p id=\"a\">1</p><a name=\"b\">2</a>");
        // Three places is over the limit, so all three lose their attribute, whether the value is
        // double-quoted, single-quoted or bare.
        QTest::newRow("three places: all left out")
            << QByteArray("<p id=\"a\">1</p><p id='b'>2</p><a name=c>3</a>") << QByteArray("<p>1</p><p>2</p><a>3</a>");
        // Only unlinked places go: "#b" links to b, so b keeps its id while a and c lose theirs.
        QTest::newRow("a linked place stays")
            << QByteArray("<a href=\"#b\">к b</a><p id=\"a\">1</p><p id=\"b\">2</p><p id=\"c\">3</p>")
            << QByteArray("<a href=\"#b\">к b</a><p>1</p><p id=\"b\">2</p><p>3</p>");
        // A link still counts when it comes after its place, and a Cyrillic name matches its link.
        QTest::newRow("link after its place, Cyrillic name")
            << QByteArray("<a name=\"глава\">Г</a><p id=\"x\">1</p><p id=\"y\">2</p><a href=\"#глава\">назад</a>")
            << QByteArray("<a name=\"глава\">Г</a><p>1</p><p>2</p><a href=\"#глава\">назад</a>");
        // Attribute names match in any case, other attributes stay, and a quoted ">" inside a
        // value does not end the tag.
        QTest::newRow("other attributes and capitals")
            << QByteArray("<P CLASS=\"k\" ID=\"a\" style=\"x\">1</P><div title=\"a > b\" id=b>2</div><img src=\"i.png\" id=\"c\"/>")
            << QByteArray("<P CLASS=\"k\" style=\"x\">1</P><div title=\"a > b\">2</div><img src=\"i.png\"/>");
        // "id=" in text, in a comment or in a script is not an attribute, so only a, e and f count
        // toward the limit.
        QTest::newRow("text, comments and scripts untouched")
            << QByteArray("<p id=\"a\">id=\"b\"</p><!-- <p id=\"c\"> --><script>s='<a id=\"d\">'</script><p id=\"e\">1</p><p id=\"f\">2</p>")
            << QByteArray("<p>id=\"b\"</p><!-- <p id=\"c\"> --><script>s='<a id=\"d\">'</script><p>1</p><p>2</p>");
        // The unfinished last tag is left as it is, and the three whole tags still exceed the
        // limit.
        QTest::newRow("a tag cut off at the end")
            << QByteArray("<p id=\"a\">1</p><p id=\"b\">2</p><p id=\"c\">3</p><p id=\"d")
            << QByteArray("<p>1</p><p>2</p><p>3</p><p id=\"d");
    }
    void anchorsNothingLinksTo()
    {
        QFETCH(QByteArray, html);
        QFETCH(QByteArray, page);
        QCOMPARE(PreviewHtml(html, 2), page);
    }
};

QTEST_MAIN(TestPreviewHtml)
#include "test_preview_html.moc"
