#include "html_colours.h"

#include <Qsci/qscilexerhtml.h>

#include <cmath>

const std::array<HtmlRoleColours, kHtmlRoleCount> &HtmlColourTable()
{
    // On white, each at least 5.3:1; on black, at least 8:1. Hues kept apart
    // so that the kinds tell from one another at a glance.
    static constexpr std::array<HtmlRoleColours, kHtmlRoleCount> table = {{
        {HtmlRole::Tag, 0x1A4FA0, 0x7FB2FF},            // blue
        {HtmlRole::AttributeName, 0x9A3B00, 0xFFB070},  // rust, orange
        {HtmlRole::AttributeValue, 0x1B6E2E, 0x8FDD8F}, // green
        {HtmlRole::Comment, 0x6B6B6B, 0xA0A0A0},        // grey
        {HtmlRole::Entity, 0xA0196B, 0xFF8FCF},         // magenta
        {HtmlRole::Declaration, 0x5B4A8B, 0xC3ADFF},    // violet
        {HtmlRole::Script, 0x00657A, 0x6FD6E0},         // teal
        {HtmlRole::StyleSheet, 0x735C00, 0xE6D070},     // olive, yellow
        {HtmlRole::PairedTag, 0x2E9E5B, 0x5FD38D},
        {HtmlRole::UnpairedTag, 0xD0021B, 0xFF5C5C},
    }};
    return table;
}

bool IsTextRole(HtmlRole role)
{
    return role != HtmlRole::PairedTag && role != HtmlRole::UnpairedTag;
}

double RelativeLuminance(quint32 rgb)
{
    const auto linear = [](quint32 channel) {
        const double c = double(channel & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

double ContrastRatio(quint32 rgb, quint32 other)
{
    const double a = RelativeLuminance(rgb);
    const double b = RelativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool IsDarkBackground(quint32 background)
{
    // The lightness where black and white read equally well, about 0.18:
    // a middle grey takes black text, which reads on it, where white would not.
    return ContrastRatio(0xFFFFFF, background) > ContrastRatio(0x000000, background);
}

quint32 HtmlColour(HtmlRole role, quint32 background)
{
    const bool dark = IsDarkBackground(background);
    const HtmlRoleColours &row = HtmlColourTable()[size_t(role)];
    const quint32 colour = dark ? row.onDark : row.onLight;
    if (!IsTextRole(role) || ContrastRatio(colour, background) >= kReadableContrast)
        return colour;
    // Towards white on a dark background, black on a light one: at the far
    // end the contrast is at least the square root of 21, about 4.58.
    const quint32 target = dark ? 0xFFFFFF : 0x000000;
    const auto mix = [](quint32 from, quint32 to, int shift, int step) {
        const int a = int((from >> shift) & 0xFF);
        const int b = int((to >> shift) & 0xFF);
        return quint32(a + (b - a) * step / 64) << shift;
    };
    for (int step = 1; step <= 64; ++step) {
        const quint32 mixed = mix(colour, target, 16, step) | mix(colour, target, 8, step) | mix(colour, target, 0, step);
        if (ContrastRatio(mixed, background) >= kReadableContrast)
            return mixed;
    }
    return target;
}

std::optional<HtmlRole> HtmlStyleRole(int style)
{
    using L = QsciLexerHTML;
    switch (style) {
    case L::Default:
        return std::nullopt;
    case L::Tag:
    case L::UnknownTag:
    case L::XMLTagEnd:
    case L::OtherInTag:
    case L::Script:
        return HtmlRole::Tag;
    case L::Attribute:
    case L::UnknownAttribute:
        return HtmlRole::AttributeName;
    case L::HTMLNumber:
    case L::HTMLDoubleQuotedString:
    case L::HTMLSingleQuotedString:
    case L::HTMLValue:
    case L::JavaScriptDoubleQuotedString:
    case L::JavaScriptSingleQuotedString:
    case L::JavaScriptUnclosedString:
        return HtmlRole::AttributeValue;
    case L::HTMLComment:
    case L::ASPXCComment:
    case L::SGMLComment:
    case L::JavaScriptComment:
    case L::JavaScriptCommentLine:
    case L::JavaScriptCommentDoc:
        return HtmlRole::Comment;
    case L::Entity:
    case L::SGMLEntity:
        return HtmlRole::Entity;
    default:
        break;
    }
    // The declarations and the other sections <! and <? open.
    if ((style >= L::XMLStart && style <= L::PHPStart && style != L::Script) || (style >= L::SGMLDefault && style <= L::SGMLBlockDefault))
        return HtmlRole::Declaration;
    // Client-side script, then the server-side languages.
    if (style >= L::JavaScriptStart && style <= kHtmlLastStyle)
        return HtmlRole::Script;
    return std::nullopt;
}
