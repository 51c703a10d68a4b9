#pragma once

#include <QByteArrayView>
#include <QString>

// The kind of file, told by the end of the caption alone.
enum class InfoFileType { TextFile, HtmlFile, UnknownFile };

// ".txt", ".log", ".ini", ".inf": TextFile; ".htm", ".html", ".hta", ".asp":
// HtmlFile; anything else, capitals in the suffix included, UnknownFile.
InfoFileType FileTypeOf(const QString &caption);
// "Текстовой документ", "Документ HTML", "Неизвестный тип".
QString FileTypeText(InfoFileType type);

// Fits a path on one line: up to 23 characters whole, every longer one as 26.
QString ShortenFileName(const QString &name);

// The number of space characters (code 32); no other blank counts.
qsizetype CountSpaces(QByteArrayView utf8);

// The number of characters (code points) in UTF-8 text; CR LF counts two.
qsizetype CharacterCount(QByteArrayView utf8);

inline const QString kWordCountUnavailable = QStringLiteral("(недоступно)");

struct DocumentInfo {
    QString shownName;
    InfoFileType type = InfoFileType::UnknownFile;
    qsizetype characterCount = 0;
    QString wordCountText; // the space count for TextFile, kWordCountUnavailable otherwise
};

DocumentInfo DocumentInfoOf(const QString &caption, QByteArrayView utf8Text);
