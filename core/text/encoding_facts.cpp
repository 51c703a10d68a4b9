/*
 * Keeps one fixed row of facts per encoding and answers lookups from it, such as an encoding's
 * display name and charset label. FactsOf finds a row by using the enum's number as its index.
 * Compile-time checks keep the table's length equal to kEncodings and each row at its encoding's
 * number, so a new encoding needs a row added in enum order. The file also maps charset labels
 * back to an encoding, names line endings and builds the message shown when a file cannot be
 * saved.
 */
#include "encoding_facts.h"

#include "code_pages.h"

namespace {

// One row per encoding, in the order of the enum's numbers.
constexpr EncodingFacts kFacts[] = {
    {Encoding::Windows1251, u"Windows-1251", "windows-1251", {}, EncodingFamily::SingleByte, 1, false, Windows1251Page},
    {Encoding::Utf8, u"UTF-8", "utf-8", {}, EncodingFamily::Utf8, 1, false, nullptr},
    {Encoding::Utf8Bom, u"UTF-8 с BOM", "utf-8", QByteArrayView("\xEF\xBB\xBF", 3), EncodingFamily::Utf8, 1, false,
     nullptr},
    {Encoding::Koi8R, u"KOI8-R", "koi8-r", {}, EncodingFamily::SingleByte, 1, false, Koi8rPage},
    {Encoding::Cp866, u"DOS (CP866)", "ibm866", {}, EncodingFamily::SingleByte, 1, false, Cp866Page},
    {Encoding::Utf16Le, u"UTF-16 LE", "utf-16le", QByteArrayView("\xFF\xFE", 2), EncodingFamily::Utf16, 2, false,
     nullptr},
    {Encoding::Utf16Be, u"UTF-16 BE", "utf-16be", QByteArrayView("\xFE\xFF", 2), EncodingFamily::Utf16, 2, true,
     nullptr},
};

// If an encoding is in kEncodings but has no row here, the build fails instead of FactsOf reading
// past the table.
static_assert(std::size(kFacts) == kEncodings.size());

// Row i must hold the encoding whose number is i, because FactsOf indexes the table directly and
// never searches it.
constexpr bool rowsInOrder()
{
    for (std::size_t i = 0; i < std::size(kFacts); ++i)
        if (int(kFacts[i].encoding) != int(i))
            return false;
    return true;
}
static_assert(rowsInOrder(), "each row sits at its encoding's number");

} // namespace

const EncodingFacts &FactsOf(Encoding encoding)
{
    // There is no bounds check, so the value must be one of the listed encodings.
    return kFacts[int(encoding)];
}

bool IsLineByLineFormat(const TextFormat &format)
{
    // Only Windows-1251 with CR LF endings qualifies; any other encoding or line ending gives
    // false.
    return format.encoding == Encoding::Windows1251 && format.lineEnds == LineEnds::CrLf;
}

QString EncodingName(Encoding encoding)
{
    return FactsOf(encoding).name.toString();
}

QString LineEndsName(LineEnds lineEnds)
{
    switch (lineEnds) {
    case LineEnds::CrLf:
        return QStringLiteral("CR LF");
    case LineEnds::Lf:
        return QStringLiteral("LF");
    case LineEnds::Cr:
        return QStringLiteral("CR");
    }
    // Reached only for a value outside the three named cases, and then the name is empty.
    return {};
}

QByteArray CharsetLabel(Encoding encoding)
{
    return FactsOf(encoding).charsetLabel.toByteArray();
}

std::optional<Encoding> EncodingForLabel(QByteArrayView label)
{
    // The labels browsers read for these encodings.
    struct Label {
        const char *name;
        Encoding encoding;
    };
    static constexpr Label kLabels[] = {
        {"cp1251", Encoding::Windows1251},
        {"windows-1251", Encoding::Windows1251},
        {"x-cp1251", Encoding::Windows1251},
        {"unicode-1-1-utf-8", Encoding::Utf8},
        {"unicode11utf8", Encoding::Utf8},
        {"unicode20utf8", Encoding::Utf8},
        {"utf-8", Encoding::Utf8},
        {"utf8", Encoding::Utf8},
        {"x-unicode20utf8", Encoding::Utf8},
        {"cskoi8r", Encoding::Koi8R},
        {"koi", Encoding::Koi8R},
        {"koi8", Encoding::Koi8R},
        {"koi8-r", Encoding::Koi8R},
        {"koi8_r", Encoding::Koi8R},
        {"866", Encoding::Cp866},
        {"cp866", Encoding::Cp866},
        {"csibm866", Encoding::Cp866},
        {"ibm866", Encoding::Cp866},
        {"unicodefffe", Encoding::Utf16Be},
        {"utf-16be", Encoding::Utf16Be},
        {"csunicode", Encoding::Utf16Le},
        {"iso-10646-ucs-2", Encoding::Utf16Le},
        {"ucs-2", Encoding::Utf16Le},
        {"unicode", Encoding::Utf16Le},
        {"unicodefeff", Encoding::Utf16Le},
        {"utf-16", Encoding::Utf16Le},
        {"utf-16le", Encoding::Utf16Le},
    };
    // White space as HTML counts it: tab, LF, FF, CR and space.
    const auto space = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; };
    // Trims HTML white space from both ends only. For example, " UTF8\r\n" becomes "UTF8", which
    // matches "utf8" case-insensitively and gives Utf8.
    qsizetype from = 0;
    qsizetype to = label.size();
    while (from < to && space(label[from]))
        ++from;
    while (to > from && space(label[to - 1]))
        --to;
    const QByteArrayView trimmed = label.sliced(from, to - from);
    // A linear scan where the first match wins. A label with inner spaces or an unknown name gives
    // nullopt.
    for (const Label &known : kLabels)
        if (trimmed.compare(QByteArrayView(known.name), Qt::CaseInsensitive) == 0)
            return known.encoding;
    return std::nullopt;
}

QString UnencodableFileMessage(const QString &path, const QString &what, Encoding encoding)
{
    // %1 is the path, %2 is what could not be written, and %3 is the encoding's display name.
    return QStringLiteral("Файл %1 не сохранен: %2 нельзя записать в кодировке %3.")
        .arg(path, what, EncodingName(encoding));
}
