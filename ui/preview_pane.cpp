/*
 * PreviewBrowser draws an HTML window's page as Qt rich text. It resolves relative names from the
 * document's folder and serves images and style sheets only from local files within a size limit.
 * PreviewPane puts it under a header with a refresh button and a note line. follow ties the pane
 * to one DocumentForm: it drops the old connections, listens for edits, caption changes and
 * destruction, then draws at once unless the text is past kLiveLimit. Each edit restarts a
 * single-shot timer whose timeout checks the size again and either redraws or offers the button.
 */
#include "preview_pane.h"

#include "document.h"
#include "document_form.h"
#include "preview_html.h"
#include "sci_editor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

const QString PreviewPane::kNoDocumentNote = QStringLiteral("Нет открытого документа.");
const QString PreviewPane::kTextDocumentNote = QStringLiteral("Просмотр показывает только HTML документы.");
const QString PreviewPane::kLargeDocumentNote =
    QStringLiteral("Документ больше 2 МБ: просмотр обновляется кнопкой «Обновить».");

PreviewBrowser::PreviewBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("previewBrowser"));
    // A link leaves for the browser; the pane never becomes one.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // A link with no scheme and no path but a fragment, such as "#top", points into this page,
        // so it scrolls instead of being handed on.
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) {
            scrollToAnchor(url.fragment());
            return;
        }
        // A relative link in an untitled document resolves to an invalid URL, so the click does
        // nothing.
        const QUrl target = resolve(url);
        if (target.isValid())
            Q_EMIT linkClicked(target);
    });
}

QUrl PreviewBrowser::resolve(const QUrl &name) const
{
    if (!name.isRelative())
        return name;
    // A path from the root of the file system needs no folder.
    if (name.path().startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(name.path());
    if (m_folder.isEmpty())
        return {};
    // Resolving against a file "x" inside the folder keeps the folder whole: with folder
    // /home/u/site, "img/a.png" becomes /home/u/site/img/a.png, where resolving against the
    // folder's own URL would give /home/u/img/a.png.
    return QUrl::fromLocalFile(QDir(m_folder).filePath(QStringLiteral("x"))).resolved(name);
}

QVariant PreviewBrowser::loadResource(int type, const QUrl &name)
{
    // Nothing, said as empty bytes: a null answer would let the page look
    // for the name itself, from the program's current folder.
    const QVariant nothing = QByteArray();
    // Only pictures and style sheets are ever loaded; any other kind of resource gets the empty
    // answer.
    if (type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource)
        return nothing;
    const QUrl url = resolve(name);
    // Network names and the invalid result for a relative name without a folder stop here.
    if (!url.isLocalFile())
        return nothing;
    QFile file(url.toLocalFile());
    const QFileInfo info(file);
    // Folders, missing files and files over kResourceLimit (64 MB) are refused before any byte is
    // read.
    if (!info.isFile() || info.size() > kResourceLimit || !file.open(QIODevice::ReadOnly))
        return nothing;
    const QByteArray bytes = file.readAll();
    // A style sheet is given back as text decoded as UTF-8, a picture as its raw bytes for Qt to
    // decode.
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(bytes);
    return bytes;
}

PreviewPane::PreviewPane(QWidget *parent)
    : QWidget(parent), m_browser(new PreviewBrowser(this)), m_note(new QLabel(this)),
      m_refresh(new QPushButton(QStringLiteral("&Обновить"), this))
{
    setObjectName(QStringLiteral("previewPane"));
    m_note->setObjectName(QStringLiteral("previewNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_refresh->setObjectName(QStringLiteral("previewRefresh"));
    // The keys stay in the document being typed in.
    m_refresh->setFocusPolicy(Qt::NoFocus);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("previewClose"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("Закрыть просмотр"));
    close->setAccessibleName(QStringLiteral("Закрыть просмотр"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    auto *title = new QLabel(QStringLiteral("Просмотр HTML"), this);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(6, 2, 2, 2);
    header->addWidget(title, 1);
    header->addWidget(m_refresh);
    header->addWidget(close);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    m_note->setContentsMargins(6, 2, 6, 4);
    column->addWidget(m_note);
    column->addWidget(m_browser, 1);

    m_follow.setSingleShot(true);
    m_follow.setInterval(kFollowDelayMs);
    connect(&m_follow, &QTimer::timeout, this, &PreviewPane::followed);
    connect(m_refresh, &QPushButton::clicked, this, &PreviewPane::refresh);
    connect(close, &QToolButton::clicked, this, &PreviewPane::closeRequested);
    // The pane starts with no document, so the note says there is none.
    follow(nullptr);
}

void PreviewPane::follow(DocumentForm *document)
{
    // A text window first resets the pane as for none, then puts its own note over the no-document
    // one.
    if (document && document->kind() != DocumentKind::Html) {
        follow(nullptr);
        setNote(kTextDocumentNote);
        return;
    }
    // The same window again keeps its page and connections; none again still goes through the
    // reset.
    if (document == m_document && document)
        return;
    // The old window's signals must stop reaching the pane before another is taken.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_follow.stop();
    m_document = document;
    m_browser->clear();
    m_refresh->hide();
    if (!document) {
        m_browser->setFolder({});
        setNote(kNoDocumentNote);
        return;
    }
    // The text a window is loaded with comes as edits too: the page follows it.
    m_connections << connect(document->editor(), &SciEditor::edited, this, &PreviewPane::edited);
    m_connections << connect(document, &DocumentForm::captionChanged, this, [this] {
        updateFolder();
        edited();
    });
    m_connections << connect(document, &QObject::destroyed, this, [this] {
        m_document = nullptr;
        follow(nullptr);
    });
    // Past kLiveLimit (2 MB) nothing is drawn: only the folder is set, and the note and button
    // wait for a click.
    if (document->editor()->textLength() > kLiveLimit) {
        updateFolder();
        setNote(kLargeDocumentNote);
        m_refresh->show();
        return;
    }
    refresh();
}

// Each edit restarts the single-shot timer, so a burst of typing draws once, kFollowDelayMs (200
// ms) after the last edit.
void PreviewPane::edited()
{
    // Told before a deletion is made: the size is looked at once the wait is over.
    if (m_document)
        m_follow.start();
}

void PreviewPane::followed()
{
    if (!m_document)
        return;
    // Edits may have pushed the text past kLiveLimit; the old page then stays, with the note and
    // button.
    if (m_document->editor()->textLength() > kLiveLimit) {
        setNote(kLargeDocumentNote);
        m_refresh->show();
        return;
    }
    refresh();
}

void PreviewPane::refresh()
{
    // A click during the wait would otherwise be followed by a second drawing of the same text.
    m_follow.stop();
    if (!m_document)
        return;
    SciEditor *editor = m_document->editor();
    const qint64 length = editor->textLength();
    const bool large = length > kLiveLimit;
    // Under the limit the button hides and the note empties, so a document cut below 2 MB goes
    // back to following.
    m_refresh->setVisible(large);
    setNote(large ? kLargeDocumentNote : QString());
    // The folder is read from the caption on each drawing, so pictures are found again after the
    // file is saved elsewhere.
    updateFolder();
    // A large page takes a second or more to draw.
    if (large)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QByteArray bytes;
    // All pieces are gathered into one buffer of the known length before PreviewHtml sees them.
    bytes.reserve(length);
    for (const QByteArrayView piece : editor->textPieces(0, length))
        bytes.append(piece);
    // setHtml resets the scroll bars, so their values are read first and put back after, keeping
    // the view where it was; QScrollBar clamps a value past the new page's end.
    QScrollBar *vertical = m_browser->verticalScrollBar();
    QScrollBar *horizontal = m_browser->horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();
    m_browser->setHtml(QString::fromUtf8(PreviewHtml(bytes)));
    vertical->setValue(top);
    horizontal->setValue(left);
    if (large)
        QApplication::restoreOverrideCursor();
    Q_EMIT pageDrawn();
}

QString PreviewPane::note() const
{
    // A hidden note counts as empty, whatever text it still holds.
    return m_note->isHidden() ? QString() : m_note->text();
}

void PreviewPane::setNote(const QString &text)
{
    m_note->setText(text);
    // An empty note hides the line, leaving its room to the page.
    m_note->setVisible(!text.isEmpty());
}

void PreviewPane::updateFolder()
{
    const QString caption = m_document ? m_document->caption() : QString();
    // An empty or untitled caption gives no folder, so relative names load nothing; otherwise the
    // caption is taken as the file's path and its folder used.
    m_browser->setFolder(caption.isEmpty() || IsUntitledCaption(caption) ? QString()
                                                                          : QFileInfo(caption).absolutePath());
}
