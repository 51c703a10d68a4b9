#pragma once

#include <QTextBrowser>
#include <QTimer>
#include <QWidget>

class DocumentForm;
class QLabel;
class QPushButton;

// The page an HTML window's text makes, as Qt's rich text draws it. Images
// and style sheets come only from local files: a relative name from the
// document's folder, file:/// ones and absolute paths as they are; nothing
// from the network. Links are not followed here: a click hands the link to
// linkClicked, but a link to a place on the same page scrolls to it.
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

    QVariant loadResource(int type, const QUrl &name) override;

    // Files larger than this are not read for the page.
    static constexpr qint64 kResourceLimit = qint64(64) << 20;

Q_SIGNALS:
    void linkClicked(const QUrl &url);

private:
    QString m_folder;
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
};
