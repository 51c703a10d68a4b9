/*
 * Builds what the information window shows for a document from its caption and its UTF-8 text
 * alone. FileTypeOf picks the kind from the caption's suffix, and that kind decides whether a
 * space count is shown as the word count; the name is shortened for one line and the characters
 * are counted byte by byte.
 */
#include "info.h"

InfoFileType FileTypeOf(const QString &caption)
{
    const auto endsWithAny = [&](std::initializer_list<const char *> suffixes) {
        for (const char *suffix : suffixes) {
            if (caption.endsWith(QLatin1String(suffix), Qt::CaseSensitive))
                return true;
        }
        return false;
    };
    if (endsWithAny({".txt", ".log", ".ini", ".inf"}))
        return InfoFileType::TextFile;
    if (endsWithAny({".htm", ".html", ".hta", ".asp"}))
        return InfoFileType::HtmlFile;
    return InfoFileType::UnknownFile;
}

QString FileTypeText(InfoFileType type)
{
    switch (type) {
    case InfoFileType::TextFile: return QStringLiteral("Текстовой документ");
    case InfoFileType::HtmlFile: return QStringLiteral("Документ HTML");
    // Falls out of the switch, so UnknownFile and any value outside the enum both get the
    // unknown-type text.
    case InfoFileType::UnknownFile: break;
    }
    return QStringLiteral("Неизвестный тип");
}

QString ShortenFileName(const QString &name)
{
    const QString dots = QStringLiteral("...");
    QString shown = name;
    // A name just too long is first cut at 23 characters; that leaves 26,
    // which the second step then shortens from the front as well.
    if (shown.size() >= 24 && shown.size() <= 26)
        shown = shown.left(23) + dots;
    // For a 30-character name this keeps the first 3, the dots and the last 20, giving 26; a
    // 25-character name first becomes 23 plus dots, then 3, dots and the last 20 of that, so it
    // ends in dots.
    if (shown.size() > 23)
        shown = shown.left(3) + dots + shown.right(20);
    return shown;
}

qsizetype CountSpaces(QByteArrayView utf8)
{
    return utf8.count(' ');
}

qsizetype CharacterCount(QByteArrayView utf8)
{
    // One per code point: every byte that does not continue a sequence.
    qsizetype count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

DocumentInfo DocumentInfoOf(const QString &caption, QByteArrayView utf8Text)
{
    DocumentInfo info;
    info.type = FileTypeOf(caption);
    info.shownName = ShortenFileName(caption);
    info.characterCount = CharacterCount(utf8Text);
    // A space count, not a word count: "one two three" shows 2.
    info.wordCountText = info.type == InfoFileType::TextFile ? QString::number(CountSpaces(utf8Text))
                                                             : kWordCountUnavailable;
    return info;
}
