/*
 * Exposes the Windows-1251 page's conversions as free functions in cp1251, each forwarding to the
 * one shared page. It also builds the Russian messages a failed save reports: describeUnencodable
 * turns the result of appendFromUtf8 into text, which unencodableFileMessage places in a sentence
 * naming the file.
 */
#include "codec.h"

namespace cp1251 {

char16_t toUnicode(unsigned char byte)
{
    return Windows1251Page().toUnicode(byte);
}

char *writeUtf8(QByteArrayView bytes, char *dst)
{
    return Windows1251Page().writeUtf8(bytes, dst);
}

void appendUtf8(QByteArrayView bytes, QByteArray &out)
{
    Windows1251Page().appendUtf8(bytes, out);
}

QByteArray toUtf8(QByteArrayView bytes)
{
    QByteArray out;
    appendUtf8(bytes, out);
    return out;
}

QString toQString(QByteArrayView bytes)
{
    return Windows1251Page().toQString(bytes);
}

std::optional<Unencodable> appendFromUtf8(QByteArrayView utf8, QByteArray &out)
{
    return Windows1251Page().appendFromUtf8(utf8, out);
}

std::optional<Unencodable> fromUtf8(QByteArrayView utf8, QByteArray &out)
{
    // out is cleared first, so after a failure it holds only the bytes encoded before the reported
    // character.
    out.clear();
    return appendFromUtf8(utf8, out);
}

std::optional<Unencodable> fromQString(const QString &text, QByteArray &out)
{
    return fromUtf8(text.toUtf8(), out);
}

QString describeUnencodable(QByteArrayView utf8, const Unencodable &where)
{
    const QByteArrayView before = utf8.first(where.utf8Offset);
    const qsizetype lastLf = before.lastIndexOf('\n');
    const qsizetype line = before.count('\n') + 1;
    const QString lineStart = QString::fromUtf8(before.sliced(lastLf + 1));
    const qsizetype column = lineStart.size() + 1;
    return describeCharacter(where.codePoint) + QStringLiteral(" в строке %1, столбце %2").arg(line).arg(column);
}

QString describeCharacter(char32_t codePoint)
{
    const QString ch = QString::fromUcs4(&codePoint, 1);
    // Upper-case hex padded to four digits: 0x44F gives "044F".
    const QString hex = QString::number(uint(codePoint), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("символ «%1» (U+%2)").arg(ch, hex);
}

QString unencodableFileMessage(const QString &path, const QString &what)
{
    return QStringLiteral("Файл %1 не сохранен: %2 нельзя записать в кодировке Windows-1251.").arg(path, what);
}

} // namespace cp1251
