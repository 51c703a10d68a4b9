#pragma once

#include "document_io.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// What the convert dialog hands to the page writer.
struct ConvertRequest {
    QString targetPath;            // FileName, as typed
    QString title;                 // Title, as typed
    bool showTitleHeading = false; // ShowBody: repeat the title as <h1>
    bool indent = false;           // Block: wrap the body in <blockquote>
    bool applyFormat = false;      // FT: wrap the text in one font tag
    int faceRow = 0;               // rows of FaceList, ColourTable, SizeList; 0 leaves the attribute out
    int colourRow = 0;
    int sizeRow = 0;
};

inline const QString kConvertRefusal = QStringLiteral("Введите данные о документе!");
inline const QString kConvertRefusalTitle = QStringLiteral("Ошибка");

// The target offered for a document: empty for an untitled text document,
// otherwise the caption less its last four characters (whatever they are)
// followed by ".html".
QString DefaultHtmlName(const QString &caption);

// kConvertRefusal when the file name or the title is empty; otherwise empty.
QString ValidateRequest(const ConvertRequest &request);

// The page, one UTF-8 line per entry, without line ends. The title and the
// text go in unescaped; the text keeps its own CR LF, so the body entry may
// span several lines of the file. A page in any encoding but Windows-1251
// declares it with <meta charset> right after <head>.
QList<QByteArray> HtmlPageLines(const ConvertRequest &request, QByteArrayView text,
                                Encoding encoding = Encoding::Windows1251);

// Replaces the target file by the page, in the document's encoding and line
// ends (Windows-1251 with CR LF unless told), through a temporary copy: a
// failed write leaves the old file whole. A character the encoding cannot
// hold writes nothing.
WriteResult WriteHtmlPage(const ConvertRequest &request, QByteArrayView text, const TextFormat &format = {});
