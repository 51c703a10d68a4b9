#pragma once

// The colours of HTML markup in a document window: one table, a colour for a
// light background and one for a dark one for each kind of markup, and the
// choice between them by the background of font.ini.

#include <QtGlobal>

#include <array>
#include <optional>

enum class HtmlRole {
    // Text: drawn in these colours, each readable on its background.
    Tag,            // <p ...>, </p>, />
    AttributeName,  // class=
    AttributeValue, // "x", 'x', x; also a script's strings
    Comment,        // <!-- -->; also a script's comments
    Entity,         // &amp; &#1234;
    Declaration,    // <!DOCTYPE ...>, <![CDATA[ ]]>, <?xml ?>
    Script,         // what <script> holds (and server-side code)
    StyleSheet,     // what <style> holds
    // Marks under the text.
    PairedTag,   // the tag at the caret and its partner
    UnpairedTag, // the tag at the caret has no partner
};
inline constexpr int kHtmlRoleCount = 10;

struct HtmlRoleColours {
    HtmlRole role;
    quint32 onLight; // 0xRRGGBB
    quint32 onDark;
};
const std::array<HtmlRoleColours, kHtmlRoleCount> &HtmlColourTable();

// Whether the role colours text (and so must be readable), or marks under it.
bool IsTextRole(HtmlRole role);

// As WCAG 2 defines them: relative luminance 0..1, contrast ratio 1..21.
double RelativeLuminance(quint32 rgb);
double ContrastRatio(quint32 rgb, quint32 other);
// The contrast normal text needs against its background.
inline constexpr double kReadableContrast = 4.5;

// Dark when white reads better on it than black: the light colours go on it.
bool IsDarkBackground(quint32 background);

// The role's colour on that background: from the set its lightness calls
// for; a text colour that does not read on it (a background of middle
// lightness) brought towards black or white, as little as reads.
quint32 HtmlColour(HtmlRole role, quint32 background);

// The role of a style of the HTML lexer; none for the text between tags,
// which keeps the font's own colour, and for styles the lexer does not use.
std::optional<HtmlRole> HtmlStyleRole(int style);
// The lexer's styles go up to this one (its PHP's last).
inline constexpr int kHtmlLastStyle = 127;
