#pragma once

#include "preview_html.h"

#include <QCache>
#include <QImage>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class DocumentForm;
class QLabel;
class QPushButton;

// The page an HTML window's text makes, as Qt's rich text draws it. Images
// and style sheets come only from local files: a relative name from the
// document's folder, file:/// ones and absolute paths as they are; nothing
// from the network, and only regular files within the bounds below. A
// picture is decoded once for each version of its file. A link to a place on
// the same page scrolls to it; a web or mail address, or a file, goes to the
// opener; any other link, and one the opener cannot open, is told by
// notice().
class PreviewBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit PreviewBrowser(QWidget *parent = nullptr);

    // The folder relative names are found from; empty for none (an untitled
    // document).
    void setFolder(const QString &folder) { m_folder = folder; }
    const QString &folder() const { return m_folder; }

    // A name in the page as a local file URL or an absolute URL, resolved
    // from the folder; invalid when it cannot be told (a relative name in a
    // document with no folder).
    QUrl resolve(const QUrl &name) const;

    // Draws a page: what its images and style sheets may take starts afresh.
    void showPage(const QString &html);

    // What hands a link over to the desktop; false when nothing opened it.
    void setOpener(std::function<bool(const QUrl &)> opener) { m_opener = std::move(opener); }

    QVariant loadResource(int type, const QUrl &name) override;

    // Files larger than this are not read for the page.
    static constexpr qint64 kResourceLimit = qint64(64) << 20;
    // What one page may read and hold for its images and style sheets: the
    // bytes of the files and the decoded pictures. Past it, pictures show as
    // missing. The same bounds the pictures kept for later pages.
    static constexpr qint64 kPageLimit = qint64(128) << 20;
    // What an image that is not read or not a picture shows as.
    static QImage missingImage();
    // How many times a file was read for a page; for tests of the cache.
    int filesRead() const { return m_filesRead; }

Q_SIGNALS:
    // What became of a link, in words for the status bar.
    void notice(const QString &text);

private:
    struct Cached {
        FileVersion version;
        QVariant value;
        // What the page spends on it: its bytes and its decoded picture.
        qint64 cost = 0;
    };
    void followLink(const QUrl &url);
    void open(const QUrl &url);
    // The file's bytes as an image or a style sheet; nothing when the page
    // has no room left for it.
    std::optional<Cached> read(int type, QFile &file, const FileVersion &version);

    QString m_folder;
    std::function<bool(const QUrl &)> m_opener;
    QCache<QString, Cached> m_cache{kPageLimit};
    qint64 m_pageSpent = 0;
    int m_filesRead = 0;
};

// The pane beside the document windows that shows the active HTML window as a
// page. It follows the text a moment after the last edit, keeping its scroll
// position; a document too big to draw at every pause is drawn on the
// "Обновить" button only.
class PreviewPane : public QWidget {
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);

    // The window whose page is shown; a text window or none shows a line
    // saying why there is no page.
    void follow(DocumentForm *document);
    DocumentForm *document() const { return m_document; }
    // The file a window holds, empty for an untitled one: its folder is
    // where the page's links and pictures are looked for.
    void setPathOf(std::function<QString(const DocumentForm *)> pathOf) { m_pathOf = std::move(pathOf); }

    // Draws the page of the document now.
    void refresh();

    PreviewBrowser *browser() const { return m_browser; }
    // The line above the page: why it is empty or not up to date; empty
    // while the page follows the text.
    QString note() const;
    QPushButton *refreshButton() const { return m_refresh; }

    // Larger documents are drawn only on the button.
    static constexpr qint64 kLiveLimit = qint64(2) << 20;
    // How long after the last edit the page is drawn: with the drawing of a
    // page of some hundred kilobytes it stays within 300 ms.
    static constexpr int kFollowDelayMs = 200;

    // The lines the pane shows.
    static const QString kNoDocumentNote;
    static const QString kTextDocumentNote;
    static const QString kLargeDocumentNote;

Q_SIGNALS:
    // The page was drawn from the text.
    void pageDrawn();
    void closeRequested();

private:
    void edited();
    void followed();
    void setNote(const QString &text);
    void updateFolder();

    PreviewBrowser *m_browser;
    QLabel *m_note;
    QPushButton *m_refresh;
    // Cleared when the window goes; a QPointer would look at it as a
    // DocumentForm while its QWidget part tells that it is going.
    DocumentForm *m_document = nullptr;
    QList<QMetaObject::Connection> m_connections;
    QTimer m_follow;
    std::function<QString(const DocumentForm *)> m_pathOf;
};
