#include "spell_words.h"

#include "utf8.h"

#include <QChar>

#include <algorithm>
#include <array>

namespace {

// A byte that starts no character read as one character of its own.
constexpr char32_t kInvalid = 0xFFFFFFFF;

struct CodePoint {
    char32_t value = kInvalid;
    int length = 1;
};

// The character at `at`, not reading past `end`; a malformed, overlong or
// cut sequence is one invalid byte.
CodePoint decode(const HtmlText &text, qint64 at, qint64 end)
{
    const auto first = static_cast<unsigned char>(text.at(at));
    if (first < 0x80)
        return {first, 1};
    int length = 0;
    char32_t value = 0;
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        value = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        value = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        value = first & 0x07;
    } else {
        return {};
    }
    if (at + length > end)
        return {};
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text.at(at + i));
        if (!utf8::isContinuation(next))
            return {};
        value = (value << 6) | (next & 0x3F);
    }
    static constexpr std::array<char32_t, 5> smallest = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[size_t(length)] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {};
    return {value, length};
}

enum class Kind {
    Space,  // ends a run of non-space bytes
    Letter,
    Mark,   // belongs to the letter before it (a stress mark, a soft hyphen)
    Digit,
    Joiner, // a hyphen or an apostrophe: inside a word only between two of its letters
    Other,  // punctuation, symbols, invalid bytes: between words
};

Kind classify(char32_t c)
{
    if (c < 0x80) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v')
            return Kind::Space;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return Kind::Letter;
        if (c >= '0' && c <= '9')
            return Kind::Digit;
        if (c == '-' || c == '\'')
            return Kind::Joiner;
        return Kind::Other;
    }
    if (c == kInvalid)
        return Kind::Other;
    // Hyphen, non-breaking hyphen, right single quotation mark, modifier apostrophe.
    if (c == 0x2010 || c == 0x2011 || c == 0x2019 || c == 0x02BC)
        return Kind::Joiner;
    if (c == 0x00AD)
        return Kind::Mark;
    if (QChar::isSpace(c))
        return Kind::Space;
    if (QChar::isLetter(c))
        return Kind::Letter;
    if (QChar::isMark(c))
        return Kind::Mark;
    if (QChar::isNumber(c))
        return Kind::Digit;
    return Kind::Other;
}

bool isWordCharacter(Kind kind)
{
    return kind == Kind::Letter || kind == Kind::Digit;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiAlnum(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

bool startsWithCaseless(const HtmlText &text, qint64 start, qint64 end, QByteArrayView lowerPrefix)
{
    if (end - start < lowerPrefix.size())
        return false;
    for (qsizetype i = 0; i < lowerPrefix.size(); ++i)
        if (lowerAscii(text.at(start + i)) != lowerPrefix[i])
            return false;
    return true;
}

// The end of a character reference (&nbsp; &#1234; &#x4A;) that starts at
// `at`, or `at` when the '&' there starts none.
qint64 referenceEnd(const HtmlText &text, qint64 at, qint64 end)
{
    qint64 p = at + 1;
    if (p < end && text.at(p) == '#')
        ++p;
    const qint64 name = p;
    while (p < end && isAsciiAlnum(text.at(p)))
        ++p;
    if (p == name)
        return at;
    if (p < end && text.at(p) == ';')
        ++p;
    return p;
}

// A host name's last label that makes "name.tld" an address even without a
// scheme, a "www." or a path after it.
bool isCommonDomain(const HtmlText &text, qint64 start, qint64 end)
{
    static constexpr std::array<const char *, 22> domains = {
        "com", "org", "net", "ru", "su", "info", "io", "edu", "gov", "uk", "de", "ua",
        "by", "kz", "biz", "me", "tv", "pro", "online", "site", "html", "htm",
    };
    return std::any_of(domains.begin(), domains.end(), [&](const char *domain) {
        const QByteArrayView name(domain);
        return end - start == name.size() && startsWithCaseless(text, start, end, name);
    });
}

// A run of non-space bytes, its punctuation around it taken off, that reads
// as a web address (http://, https://, ftp://, www., example.com/...) or an
// e-mail address.
bool isAddress(const HtmlText &text, qint64 start, qint64 end)
{
    // Brackets, quotes and the end of a sentence around the address.
    while (start < end) {
        const CodePoint c = decode(text, start, end);
        if (isWordCharacter(classify(c.value)))
            break;
        start += c.length;
    }
    while (end > start) {
        const qint64 last = utf8::characterStart(end - 1, start, [&text](qint64 at) { return text.at(at); });
        if (isWordCharacter(classify(decode(text, last, end).value)) || text.at(last) == '/')
            break;
        end = last;
    }
    if (end <= start)
        return false;
    for (const char *prefix : {"www.", "ftp.", "mailto:", "news:", "file:"})
        if (startsWithCaseless(text, start, end, prefix))
            return true;
    for (qint64 at = text.find(':', start, end); at < end; at = text.find(':', at + 1, end))
        if (text.at(at + 1) == '/' && text.at(at + 2) == '/' && at + 2 < end)
            return true;
    for (qint64 at = text.find('@', start, end); at < end; at = text.find('@', at + 1, end))
        if (at > start && at + 1 < end && isWordCharacter(classify(decode(text, at + 1, end).value))) {
            const qint64 before = utf8::characterStart(at - 1, start, [&text](qint64 p) { return text.at(p); });
            if (isWordCharacter(classify(decode(text, before, at).value)))
                return true;
        }
    // A host name without a scheme: labels of ASCII letters, digits and
    // hyphens joined by dots, then a path or nothing.
    qint64 host = start;
    qint64 lastDot = -1;
    while (host < end && (isAsciiAlnum(text.at(host)) || text.at(host) == '-' || text.at(host) == '.')) {
        if (text.at(host) == '.')
            lastDot = host;
        ++host;
    }
    if (lastDot <= start || lastDot + 2 > host || (host < end && text.at(host) != '/'))
        return false;
    for (qint64 at = lastDot + 1; at < host; ++at)
        if (!isAsciiLetter(text.at(at)))
            return false;
    return host < end || isCommonDomain(text, lastDot + 1, host);
}

// The words of a run of non-space bytes that is not an address.
void wordsOfRun(const HtmlText &text, qint64 start, qint64 end, qint64 from, qint64 to, bool html,
                QList<SpellWordRange> &words)
{
    qint64 at = start;
    while (at < end && at < to) {
        if (html && text.at(at) == '&') {
            const qint64 after = referenceEnd(text, at, end);
            if (after > at) {
                at = after;
                continue;
            }
        }
        CodePoint c = decode(text, at, end);
        Kind kind = classify(c.value);
        if (!isWordCharacter(kind)) {
            at += c.length;
            continue;
        }
        const qint64 wordStart = at;
        int letters = 0;
        bool digits = false;
        while (at < end) {
            if (kind == Kind::Letter) {
                ++letters;
            } else if (kind == Kind::Digit) {
                digits = true;
            } else if (kind == Kind::Joiner) {
                // Only between two word characters: "кто-нибудь", not "из-".
                const qint64 next = at + c.length;
                if (next >= end || (html && text.at(next) == '&')
                    || !isWordCharacter(classify(decode(text, next, end).value)))
                    break;
            } else if (kind != Kind::Mark) {
                break;
            }
            at += c.length;
            if (at >= end || (html && text.at(at) == '&'))
                break;
            c = decode(text, at, end);
            kind = classify(c.value);
        }
        if (!digits && letters >= 2 && wordStart >= from)
            words.append({wordStart, at});
    }
}

// The words of text that holds no markup, from `start` to `end`.
void wordsOfText(const HtmlText &text, qint64 start, qint64 end, qint64 from, qint64 to, bool html,
                 QList<SpellWordRange> &words)
{
    qint64 at = start;
    while (at < end && at < to) {
        const CodePoint c = decode(text, at, end);
        if (classify(c.value) == Kind::Space) {
            at += c.length;
            continue;
        }
        const qint64 runStart = at;
        while (at < end) {
            const CodePoint d = decode(text, at, end);
            if (classify(d.value) == Kind::Space)
                break;
            at += d.length;
        }
        if (!isAddress(text, runStart, at))
            wordsOfRun(text, runStart, at, from, to, html, words);
    }
}

} // namespace

QList<SpellWordRange> SpellWords(const HtmlText &text, qint64 from, qint64 to, bool html)
{
    QList<SpellWordRange> words;
    from = std::max(from, text.begin());
    to = std::min(to, text.end());
    if (to <= from)
        return words;
    if (!html) {
        wordsOfText(text, from, text.end(), from, to, false, words);
        return words;
    }
    HtmlScanner scanner(text);
    HtmlToken token;
    qint64 textStart = text.begin();
    while (textStart < to) {
        const bool more = scanner.next(token);
        const qint64 textEnd = more ? token.start : text.end();
        if (textEnd > from)
            wordsOfText(text, std::max(textStart, from), textEnd, from, to, true, words);
        if (!more)
            break;
        textStart = token.end;
    }
    return words;
}
