// Saving: the editor's UTF-8 text goes into Windows-1251. For any bytes taken
// as UTF-8 the encoder either succeeds, and then decoding gives exactly those
// bytes back, or refuses, naming a character the code page cannot hold (or
// U+FFFD for bytes that are no UTF-8) where it stands, and the refusal message
// can be built.

#include "codec.h"
#include "fuzz_check.h"

#include <cstdint>

namespace {

// The UTF-8 form of a Unicode scalar value; empty for anything else.
QByteArray utf8Of(char32_t cp)
{
    QByteArray out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            return {};
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

bool inCodePage(char32_t cp)
{
    for (int b = 0; b < 256; ++b)
        if (cp1251::toUnicode(static_cast<unsigned char>(b)) == cp)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView utf8(data, qsizetype(size));

    QByteArray encoded("stale bytes");
    const auto bad = cp1251::fromUtf8(utf8, encoded);

    // Appending after bytes already there leaves them alone and adds the same.
    const QByteArray prefix("\xC0\r\n", 3);
    QByteArray appended = prefix;
    const auto badAppended = cp1251::appendFromUtf8(utf8, appended);
    FUZZ_CHECK(bad.has_value() == badAppended.has_value());
    FUZZ_CHECK(QByteArrayView(appended).startsWith(prefix));
    FUZZ_CHECK_EQ(appended.sliced(prefix.size()), encoded);

    // Text that Qt takes as valid UTF-8, going through a QString, meets the same answer.
    if (utf8.isValidUtf8()) {
        QByteArray viaQString;
        const auto badViaQString = cp1251::fromQString(QString::fromUtf8(utf8), viaQString);
        FUZZ_CHECK(bad.has_value() == badViaQString.has_value());
        FUZZ_CHECK_EQ(viaQString, encoded);
    }

    if (!bad) {
        FUZZ_CHECK_EQ(cp1251::toUtf8(encoded), utf8.toByteArray());
        FUZZ_CHECK(encoded.size() <= utf8.size());
        return 0;
    }

    // Refused: what was encoded is everything before the character, and that
    // character really stands there and really is outside the code page.
    FUZZ_CHECK(bad->utf8Offset >= 0 && bad->utf8Offset < utf8.size());
    FUZZ_CHECK(badAppended->utf8Offset == bad->utf8Offset && badAppended->codePoint == bad->codePoint);
    FUZZ_CHECK_EQ(cp1251::toUtf8(encoded), utf8.first(bad->utf8Offset).toByteArray());
    const QByteArrayView rest = utf8.sliced(bad->utf8Offset);
    if (bad->codePoint != 0xFFFD) {
        const QByteArray form = utf8Of(bad->codePoint);
        if (form.isEmpty() || !rest.startsWith(form))
            fuzz::fail("the refused character is not the one that stands there", __FILE__, __LINE__,
                       "  code point: U+" + QByteArray::number(uint(bad->codePoint), 16).toUpper() + "\n  bytes there: "
                           + fuzz::shown(rest.first(std::min<qsizetype>(rest.size(), 4))));
    }
    FUZZ_CHECK(!inCodePage(bad->codePoint));
    // Encoding from that character on refuses at once, and names it again.
    QByteArray restEncoded;
    const auto again = cp1251::fromUtf8(rest, restEncoded);
    FUZZ_CHECK(again && again->utf8Offset == 0 && again->codePoint == bad->codePoint);
    FUZZ_CHECK(restEncoded.isEmpty());

    // The message: the character, and the line it is on.
    const QString where = cp1251::describeUnencodable(utf8, *bad);
    FUZZ_CHECK(where.startsWith(cp1251::describeCharacter(bad->codePoint)));
    const qsizetype line = utf8.first(bad->utf8Offset).count('\n') + 1;
    FUZZ_CHECK(where.contains(QStringLiteral(" в строке %1, ").arg(line)));
    const QString path = QStringLiteral("/tmp/документ.txt");
    const QString message = cp1251::unencodableFileMessage(path, where);
    FUZZ_CHECK(message.contains(path) && message.contains(where));
    return 0;
}
