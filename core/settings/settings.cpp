/*
 * Reads and writes the two settings files beside the program. prefences.ini is one Windows-1251
 * line, and StartupAction and AutoSaveFlag take its first two characters. font.ini holds
 * comma-separated fields that become an EditorFont, which ResolveDisplayFont turns into what the
 * text boxes show. Every read goes through ReadSmallFile, and any failure gives the built-in
 * defaults without a message. Every write encodes the text first and then goes through
 * WriteWholeFile: a character the code page lacks, or a failed write, returns an error text
 * instead of an empty string.
 */
#include "settings.h"

#include "codec.h"
#include "regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <charconv>
#include <cmath>

QString StartupAction(const SettingsLine &line)
{
    // left(1) of an empty line is empty, so a blank prefences.ini gives no start-up action rather
    // than the default one.
    return line.left(1);
}

QString AutoSaveFlag(const SettingsLine &line)
{
    // mid(1, 1) is empty when the line has fewer than two characters: a lone "1" gives an action
    // but no autosave flag.
    return line.mid(1, 1);
}

QString SettingsErrorText(int character)
{
    return QStringLiteral("Неправильный аргумент файла настроек...\rСрока 1, Символ %1.").arg(character);
}

quint32 PaletteColour(int index)
{
    static constexpr std::array<quint32, 16> palette = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    };
    // Negative indexes and those of 16 and above give the first entry, 0x000000, instead of
    // reading past the table.
    if (index < 0 || index >= int(palette.size()))
        return palette[0];
    return palette[index];
}

DisplayFont ResolveDisplayFont(const EditorFont &font)
{
    DisplayFont shown;
    shown.family = font.faceName;
    // Only a trailing " CYR" is cut: "Courier CYR" shows as "Courier", while "CYR Sans" stays
    // whole.
    if (shown.family.endsWith(QLatin1String(" CYR")))
        shown.family.chop(4);
    // Sizes outside 1..1000 take EditorFont's default of 10: 0 gives 10 and 12.5 stays 12.5. A NaN
    // fails both comparisons and also gives 10.
    shown.pointSize = font.pointSize >= 1 && font.pointSize <= 1000 ? font.pointSize : EditorFont{}.pointSize;
    shown.bold = font.bold;
    shown.italic = font.italic;
    shown.underline = font.underline;
    shown.foreground = PaletteColour(font.foreIndex);
    shown.background = PaletteColour(font.backIndex);
    return shown;
}

QString SettingsFilePath(const QString &programDirectory, const QString &fileName)
{
    // The two parts are joined as they are, with no cleaning, and IsSettingsFile compares against
    // exactly this text.
    return programDirectory + QLatin1Char('/') + fileName;
}

bool IsSettingsFile(const QString &programDirectory, const QString &path)
{
    return path == SettingsFilePath(programDirectory, kPreferencesFile)
        || path == SettingsFilePath(programDirectory, kFontFile);
}

bool NamesSettingsFile(const QString &programDirectory, const QString &path)
{
    if (path.isEmpty())
        return false;
    // The exact-text match is tried first; only when it fails are both sides resolved against the
    // file system.
    if (IsSettingsFile(programDirectory, path))
        return true;
    // canonicalFilePath is empty when the file does not exist, so a path to a file not yet created
    // still compares by its cleaned absolute form. Relative paths are taken from the current
    // directory.
    const auto resolved = [](const QString &p) {
        const QFileInfo info(p);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    const QString target = resolved(path);
    return target == resolved(SettingsFilePath(programDirectory, kPreferencesFile))
        || target == resolved(SettingsFilePath(programDirectory, kFontFile));
}

bool ReadSmallFile(const QString &path, QByteArray &bytes)
{
    QFile file;
    QString reason;
    // The reason OpenRegularFile fills in is dropped: the caller only learns true or false.
    if (!OpenRegularFile(file, path, reason))
        return false;
    // A regular file: its size is known, and anything larger is not one of ours.
    if (file.size() > kMaxSmallFileBytes)
        return false;
    // The size is checked again after reading, since the file can grow between the size check and
    // the read.
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError && bytes.size() <= kMaxSmallFileBytes;
}

QString WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Where no temporary file can be made in the folder, QSaveFile writes straight into the target
    // instead, which gives up the whole-or-nothing replacement.
    file.setDirectWriteFallback(true);
    // commit() would write the buffered bytes without reporting a failure: flush first.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        return QStringLiteral("Не удалось записать файл %1:\r%2").arg(path, file.errorString());
    return {};
}

namespace {

// A character the code page cannot hold would cut the file short: nothing is written then.
QString WriteSettingsText(const QString &path, const QString &text)
{
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    // A set result from cp1251::fromUtf8 is handed to describeUnencodable for the message, and
    // WriteWholeFile is never reached, so the old file stays as it was.
    if (const auto bad = cp1251::fromUtf8(utf8, bytes))
        return cp1251::unencodableFileMessage(path, cp1251::describeUnencodable(utf8, *bad));
    return WriteWholeFile(path, bytes);
}

} // namespace

SettingsLine ReadSettingsLine(const QString &programDirectory)
{
    QByteArray bytes;
    if (!ReadSmallFile(SettingsFilePath(programDirectory, kPreferencesFile), bytes))
        return kDefaultSettingsLine;
    return ParseSettingsLine(bytes);
}

SettingsLine ParseSettingsLine(QByteArrayView fileBytes)
{
    qsizetype end = 0;
    // Stops at the first CR or LF, so CR LF, CR and LF endings alike leave only the first line to
    // decode; bytes with no line end are taken whole.
    while (end < fileBytes.size() && fileBytes[end] != '\r' && fileBytes[end] != '\n')
        ++end;
    return cp1251::toQString(fileBytes.first(end));
}

QString WriteSettingsLine(const QString &programDirectory, const QString &startupAction,
                          const QString &autoSaveFlag)
{
    // The two values are joined with no separator: "1" and "0" give "10". An empty start-up action
    // makes the autosave flag the first character.
    return WriteSettingsText(SettingsFilePath(programDirectory, kPreferencesFile), startupAction + autoSaveFlag);
}

namespace {

QString formatSize(float size)
{
    // Plain decimal, "." for a fraction, and the fewest digits that read back
    // as the very same value: a whole number has no point, a fraction keeps
    // every digit it needs.
    if (!std::isfinite(size))
        return QStringLiteral("0");
    char text[64];
    // Fixed notation with no precision gives the shortest form that reads back exactly: 10 gives
    // "10" and 10.5 gives "10.5". The largest finite float has 39 digits in this form, well within
    // 64 bytes.
    const auto result = std::to_chars(text, text + sizeof text, size, std::chars_format::fixed);
    return QString::fromLatin1(text, result.ptr - text);
}

QString formatBool(bool value)
{
    return value ? QStringLiteral("#TRUE#") : QStringLiteral("#FALSE#");
}

// Splits the text into fields: a comma or a line end (CR LF, CR or LF) ends a
// field, spaces before a field are skipped, and a field that begins with a
// double quote runs to the next double quote. A quoted field without its
// closing quote cannot be read, and neither can anything after it.
class FieldReader {
public:
    // Keeps only a reference to the text, so the string must outlive the reader.
    explicit FieldReader(const QString &text) : m_text(text) {}

    // false when no further field can be read
    bool next(QString &field, bool &quoted)
    {
        // A position past the size means the last field was already returned. A text ending in a
        // separator, such as "0,15\r\n", still yields one empty field after "15".
        if (m_broken || m_pos > m_text.size())
            return false;
        while (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(' '))
            ++m_pos;
        quoted = m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('"');
        if (quoted) {
            // A quoted field has no escape for a quote: the first quote after the opening one
            // closes it.
            const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
            if (close < 0) {
                // Once broken, every later call also returns false.
                m_broken = true;
                return false;
            }
            field = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            // anything between the closing quote and the separator is ignored
            while (m_pos < m_text.size() && !isSeparator(m_text[m_pos]))
                ++m_pos;
        } else {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && !isSeparator(m_text[m_pos]))
                ++m_pos;
            field = m_text.mid(start, m_pos - start);
        }
        skipSeparator();
        return true;
    }

private:
    static bool isSeparator(QChar c)
    {
        return c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    }

    void skipSeparator()
    {
        // At the end the position moves one past the size; that is how the next call knows the
        // final field was read, even when that field was empty.
        if (m_pos >= m_text.size()) {
            m_pos = m_text.size() + 1;
            return;
        }
        // CR LF counts as one separator, so no empty field appears between its two characters.
        if (m_text[m_pos] == QLatin1Char('\r') && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('\n'))
            ++m_pos;
        ++m_pos;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
    bool m_broken = false;
};

bool parseSize(const QString &field, float &size)
{
    static const auto isDigits = [](QStringView s) {
        return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    };
    const QString t = field.trimmed();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    // Only digits, or digits, one dot and digits, pass: "12" and "10.5" do, while ".5", "5.",
    // "-1", "1e3" and "1.2.3" fail (for "1.2.3" the part after the first dot still holds a dot).
    const bool ok = dot < 0 ? isDigits(t) : isDigits(QStringView(t).first(dot)) && isDigits(QStringView(t).sliced(dot + 1));
    if (!ok)
        return false;
    // A long run of digits can overflow toFloat to infinity; that is refused, and the size keeps
    // its earlier value.
    const float value = t.toFloat();
    if (!std::isfinite(value))
        return false;
    size = value;
    return true;
}

bool parseBool(const QString &field, bool &value)
{
    const QString t = field.trimmed();
    if (t == QLatin1String("#TRUE#"))
        value = true;
    else if (t == QLatin1String("#FALSE#"))
        value = false;
    else
        return false;
    return true;
}

bool parseIndex(const QString &field, qint32 &value)
{
    bool ok = false;
    const int v = field.trimmed().toInt(&ok, 10);
    // Bounded to 0..15, the indexes PaletteColour can look up.
    if (!ok || v < 0 || v > 15)
        return false;
    value = v;
    return true;
}

} // namespace

QString FormatEditorFont(const EditorFont &font)
{
    return QLatin1Char('"') + font.faceName + QLatin1Char('"') + QLatin1Char(',') + formatSize(font.pointSize)
        + QLatin1Char(',') + formatBool(font.bold) + QLatin1Char(',') + formatBool(font.italic) + QLatin1Char(',')
        + formatBool(font.underline) + QStringLiteral("\r\n") + QString::number(font.foreIndex) + QLatin1Char(',')
        + QString::number(font.backIndex) + QStringLiteral("\r\n");
}

EditorFont ParseEditorFont(const QString &text)
{
    EditorFont font;
    FieldReader reader(text);
    QString field;
    bool quoted = false;

    // A missing field ends parsing and leaves every later field at its default; a field that is
    // present but unreadable leaves only itself at the default. Line ends count as separators, so
    // FormatEditorFont's two lines read as seven fields in a row.
    if (!reader.next(field, quoted))
        return font;
    // Only a quoted first field names the face; an unquoted one keeps the default face.
    if (quoted)
        font.faceName = field;
    if (!reader.next(field, quoted))
        return font;
    parseSize(field, font.pointSize);
    bool *flags[] = {&font.bold, &font.italic, &font.underline};
    for (bool *flag : flags) {
        if (!reader.next(field, quoted))
            return font;
        parseBool(field, *flag);
    }
    if (!reader.next(field, quoted))
        return font;
    parseIndex(field, font.foreIndex);
    if (!reader.next(field, quoted))
        return font;
    parseIndex(field, font.backIndex);
    return font;
}

EditorFont ReadEditorFont(const QString &programDirectory)
{
    QByteArray bytes;
    if (!ReadSmallFile(SettingsFilePath(programDirectory, kFontFile), bytes))
        return EditorFont{};
    // The whole file is decoded before it is split into fields, whereas the settings line stops at
    // its first line end.
    return ParseEditorFont(cp1251::toQString(bytes));
}

QString WriteEditorFont(const QString &programDirectory, const EditorFont &font)
{
    return WriteSettingsText(SettingsFilePath(programDirectory, kFontFile), FormatEditorFont(font));
}
