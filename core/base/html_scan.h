#pragma once

// A forward scan of HTML markup over text read in place, in pieces split
// anywhere: the tags, comments, declarations and the raw contents of
// <script> and <style>, as a browser would cut them (a '>' inside a quoted
// attribute value does not end its tag, nothing inside a comment or inside
// <script> or <style> is a tag). It never looks behind where it starts, so
// a scan that starts inside a comment or a script reads its inside as markup.

#include "text_pieces.h"

#include <QByteArrayView>
#include <QList>

#include <limits>
#include <optional>
#include <utility>

// The text from byte position `from` on, in the pieces it was read in.
class HtmlText {
public:
    HtmlText(const TextPieces &pieces, qint64 from) : m_pieces(pieces), m_begin(from), m_end(from + pieces.size()) {}

    qint64 begin() const { return m_begin; }
    qint64 end() const { return m_end; }
    // The byte at position; 0 outside the text.
    char at(qint64 position) const
    {
        if (position < m_begin || position >= m_end)
            return 0;
        return m_pieces.at(position - m_begin);
    }
    // The first position from `from` on, before `to`, that holds the byte;
    // end() if none.
    qint64 find(char byte, qint64 from, qint64 to = std::numeric_limits<qint64>::max()) const;
    // The first position from `from` on where the ASCII needle starts, its
    // letters in either case; end() if none.
    qint64 findCaseless(QByteArrayView lowerNeedle, qint64 from) const;
    // The bytes from start to end equal the ASCII word, letters in either case.
    bool equalsCaseless(qint64 start, qint64 end, QByteArrayView lowerWord) const;

private:
    TextPieces m_pieces;
    qint64 m_begin = 0;
    qint64 m_end = 0;
};

struct HtmlToken {
    enum class Kind {
        StartTag,    // <name ...> or <name .../>
        EndTag,      // </name ...>
        Comment,     // <!-- ... -->
        Declaration, // <!DOCTYPE ...>, <![CDATA[ ... ]]>, <?xml ...?>
        RawText,     // what a <script> or <style> holds, up to its end tag
    };
    Kind kind = Kind::StartTag;
    // From '<' to just after '>' (for raw text: its bytes).
    qint64 start = 0;
    qint64 end = 0;
    // The tag's name; for raw text, the name of the element that holds it.
    qint64 nameStart = 0;
    qint64 nameEnd = 0;
    bool selfClosing = false; // <br/>
    // Cut short by the end of the text: a comment, raw text or tag whose
    // close lies beyond what was read (or nowhere).
    bool open = false;
};

class HtmlScanner {
public:
    // Starts at the text's beginning.
    explicit HtmlScanner(const HtmlText &text);

    // The next token; false when the text holds no more. A tag cut short by
    // the end of the text is the last token, with open set.
    bool next(HtmlToken &token);

    // Whether the element of that start tag holds raw text (script, style).
    static bool isRawTextElement(const HtmlText &text, const HtmlToken &token);
    // Whether the element never has contents nor an end tag (br, img, ...).
    static bool isVoidElement(const HtmlText &text, const HtmlToken &token);

private:
    // The tag's body from `from` (after its name) to just after its '>';
    // -1 when the text ends first.
    qint64 tagEnd(qint64 from) const;

    const HtmlText &m_text;
    qint64 m_position;
    // The start tag just read opens raw text, which comes next.
    bool m_rawPending = false;
    HtmlToken m_rawOwner;
};

// The contents of <style> elements (the style sheets) that overlap the range
// from visibleFrom to visibleTo, cut to it, scanned from the start of text
// (which should lie far enough before visibleFrom to know whether that falls
// inside a <style> element).
QList<std::pair<qint64, qint64>> StyleSheetRanges(const HtmlText &text, qint64 visibleFrom, qint64 visibleTo);

// An attribute of a tag, read from bytes held in one piece.
struct HtmlAttribute {
    QByteArrayView name;  // as written; empty for a stray sign, such as a lone '='
    QByteArrayView value; // without its quotes; empty when it has none
    qsizetype start = 0;  // where the spaces before its name begin
    qsizetype end = 0;    // just after its name, or after its value and closing quote
};

// The attribute at `at` inside a tag (after the tag's name), moving `at` past
// it; nothing at the tag's '>' or the end of the bytes. A '>' inside a quoted
// value does not end the tag.
std::optional<HtmlAttribute> NextHtmlAttribute(QByteArrayView text, qsizetype &at);
