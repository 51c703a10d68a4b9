/*
 * Shows an HTML window's text as a page and keeps that page in step with the editor.
 * PreviewBrowser answers each image or style sheet the page asks for from local files only. It
 * charges each one against a per-page budget that showPage resets, and caches it by type, path and
 * file version. Its links are scrolled to, handed to the opener, or reported through notice().
 * PreviewPane watches one DocumentForm's edits, caption changes and destruction. A single-shot
 * timer turns a burst of edits into one refresh, which rebuilds the page from the editor's text
 * and keeps its scroll position.
 */
#include "preview_pane.h"

#include "document.h"
#include "document_form.h"
#include "sci_editor.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

// Shown through setNote; note() reads empty while the label is hidden.
const QString PreviewPane::kNoDocumentNote = QStringLiteral("Нет открытого документа.");
const QString PreviewPane::kTextDocumentNote = QStringLiteral("Просмотр показывает только HTML документы.");
const QString PreviewPane::kLargeDocumentNote =
    QStringLiteral("Документ больше 2 МБ: просмотр обновляется кнопкой «Обновить».");

namespace {

// Filled with arg(): the scheme, the link as written, or the resolved path.
const QString kSchemeRefused = QStringLiteral("Ссылка не открыта: адреса вида %1: не открываются.");
const QString kNoFolder = QStringLiteral("Ссылка не открыта: документ не сохранен, и файл «%1» не найти.");
const QString kFileMissing = QStringLiteral("Ссылка не открыта: файл «%1» не найден.");
const QString kFolder = QStringLiteral("Ссылка не открыта: «%1» — это папка, а не файл.");
const QString kNotRegular = QStringLiteral("Ссылка не открыта: «%1» — это не обычный файл.");
const QString kNoOpener = QStringLiteral("Не удалось открыть ссылку «%1»: нет программы, которая ее откроет.");

// What an image that is not read or not a picture shows as, made once.
const QPixmap &missingPixmap()
{
    // Built on the first call and kept for the rest of the run, so every missing image shares one
    // pixmap.
    static const QPixmap mark = QPixmap::fromImage(PreviewBrowser::missingImage());
    return mark;
}

// A local file shows as its path, any other URL as its display string.
QString shown(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
}

} // namespace

PreviewBrowser::PreviewBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("previewBrowser"));
    // A link leaves for the browser; the pane never becomes one.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &PreviewBrowser::followLink);
}

QUrl PreviewBrowser::resolve(const QUrl &name) const
{
    // A URL with a scheme, http included, is returned unchanged; loadResource then refuses
    // anything that is not a local file.
    if (!name.isRelative())
        return name;
    // A path from the root of the file system needs no folder.
    if (name.path().startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(name.path());
    // An empty QUrl is invalid and not a local file, so followLink reports kNoFolder and
    // loadResource answers nothing.
    if (m_folder.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(m_folder).filePath(QStringLiteral("x"))).resolved(name);
}

void PreviewBrowser::showPage(const QString &html)
{
    // Only the budget starts afresh; the cache stays, so unchanged files are not read again but
    // are charged again for this page.
    m_pageSpent = 0;
    setHtml(html);
}

QImage PreviewBrowser::missingImage()
{
    // A 16×16 light square with a grey frame and a red cross.
    static const QImage mark = [] {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(0xF0, 0xF0, 0xF0));
        QPainter painter(&image);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawRect(0, 0, 15, 15);
        painter.setPen(QColor(0xC0, 0x30, 0x30));
        painter.drawLine(4, 4, 11, 11);
        painter.drawLine(11, 4, 4, 11);
        return image;
    }();
    return mark;
}

QVariant PreviewBrowser::loadResource(int type, const QUrl &name)
{
    // Nothing is still an answer: for a style sheet empty bytes, for an image
    // the missing one. Given no answer, or an image that is no picture, Qt
    // looks for the name by itself, without any of the checks below, and
    // would wait forever on a pipe.
    const bool image = type == QTextDocument::ImageResource;
    const QVariant nothing = image ? QVariant(missingPixmap()) : QVariant(QByteArray());
    // Resource types other than images and style sheets get empty bytes.
    if (!image && type != QTextDocument::StyleSheetResource)
        return nothing;
    const QUrl url = resolve(name);
    if (!url.isLocalFile())
        return nothing;
    const QString path = url.toLocalFile();
    QFile file;
    const std::optional<FileVersion> version = OpenPreviewFile(file, path);
    if (!version)
        return nothing;
    // The type is part of the key, so the same file used as an image and as a style sheet is
    // cached twice.
    const QString key = QString::number(type) + QLatin1Char(':') + path;
    if (const Cached *known = m_cache.object(key); known && known->version == *version) {
        // A cached entry is charged in full again: with 120 MiB spent, a 10 MiB entry exceeds the
        // 8 MiB left and shows as missing.
        if (known->cost > kPageLimit - m_pageSpent)
            return nothing;
        m_pageSpent += known->cost;
        return known->value;
    }
    const std::optional<Cached> entry = read(type, file, *version);
    if (!entry)
        return nothing;
    m_pageSpent += entry->cost;
    // The cache owns the copy. Its total cost is bounded by kPageLimit, so older entries may be
    // dropped. An entry's cost never exceeds room, so it always fits.
    m_cache.insert(key, new Cached(*entry), entry->cost);
    return entry->value;
}

std::optional<PreviewBrowser::Cached> PreviewBrowser::read(int type, QFile &file, const FileVersion &version)
{
    // With 100 MiB already spent, room is min(64, 28) = 28 MiB.
    const qint64 room = qMin(kResourceLimit, kPageLimit - m_pageSpent);
    if (version.size > room)
        return std::nullopt;
    ++m_filesRead;
    // Bounded by room as well, in case the file grew after its size was taken.
    std::optional<QByteArray> bytes = ReadAtMost(file, room);
    if (!bytes)
        return std::nullopt;
    // The cost starts as the file's byte count; a decoded picture is added later.
    Cached entry{version, {}, bytes->size()};
    if (type == QTextDocument::StyleSheetResource) {
        // A style sheet costs only its bytes.
        entry.value = QString::fromUtf8(*bytes);
        return entry;
    }
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The picture must fit in what is left of the page, and is not decoded
    // when its size tells it would not.
    const qint64 left = room - entry.cost;
    const QSize size = reader.size();
    // Four bytes per pixel, computed in 64 bits: 8000×8000 needs 256,000,000 bytes, more than 28
    // MiB left, so it is not decoded.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > left)
        return std::nullopt;
    // The limit is in megabytes and rounds down. It is at least 1, because 0 would switch the
    // limit off.
    reader.setAllocationLimit(int(qMax<qint64>(1, left >> 20)));
    QImage picture = reader.read();
    // Checked again after decoding, for formats whose header gives no size.
    if (picture.sizeInBytes() > left)
        return std::nullopt;
    // Not a picture: shown as missing, and not read again until it changes.
    if (picture.isNull()) {
        entry.value = missingPixmap();
        return entry;
    }
    entry.cost += picture.sizeInBytes();
    entry.value = QPixmap::fromImage(std::move(picture));
    return entry;
}

void PreviewBrowser::followLink(const QUrl &url)
{
    // A link such as "#top" has neither scheme nor path and only scrolls within the page.
    if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment());
        return;
    }
    // Lowercased so that HTTP or Mailto match as well.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        open(url);
        return;
    }
    // Scripts, shares and what else the desktop may have a program for are
    // not this page's to start.
    if (!scheme.isEmpty() && scheme != QLatin1String("file")) {
        Q_EMIT notice(kSchemeRefused.arg(scheme));
        return;
    }
    const QUrl target = resolve(url);
    if (!target.isValid()) {
        Q_EMIT notice(kNoFolder.arg(url.toDisplayString()));
        return;
    }
    const QString path = target.toLocalFile();
    switch (KindOfLocalFile(path)) {
    case LocalFileKind::Missing:
        Q_EMIT notice(kFileMissing.arg(path));
        return;
    case LocalFileKind::Folder:
        Q_EMIT notice(kFolder.arg(path));
        return;
    case LocalFileKind::Special:
        Q_EMIT notice(kNotRegular.arg(path));
        return;
    case LocalFileKind::Regular:
        open(target);
        return;
    }
}

void PreviewBrowser::open(const QUrl &url)
{
    // No opener set counts the same as an opener that failed.
    if (!m_opener || !m_opener(url))
        Q_EMIT notice(kNoOpener.arg(shown(url)));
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

    // Each edit restarts the single-shot timer, so a run of keystrokes draws the page once,
    // kFollowDelayMs after the last one.
    m_follow.setSingleShot(true);
    m_follow.setInterval(kFollowDelayMs);
    connect(&m_follow, &QTimer::timeout, this, &PreviewPane::followed);
    connect(m_refresh, &QPushButton::clicked, this, &PreviewPane::refresh);
    connect(close, &QToolButton::clicked, this, &PreviewPane::closeRequested);
    // Starts with no document and its note.
    follow(nullptr);
}

void PreviewPane::follow(DocumentForm *document)
{
    // The recursive call drops the previous window first; the text-window note then replaces the
    // no-document one.
    if (document && document->kind() != DocumentKind::Html) {
        follow(nullptr);
        setNote(kTextDocumentNote);
        return;
    }
    // Re-following the same window redraws nothing. A null document always passes, so the pane can
    // be reset.
    if (document == m_document && document)
        return;
    // The old window's signals must stop reaching the pane before m_document changes.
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
        // m_document is cleared before follow, so nothing reads the window while it is being
        // destroyed.
        follow(nullptr);
    });
    // A large document gets its folder and the button but no page until Обновить is pressed.
    if (document->editor()->textLength() > kLiveLimit) {
        updateFolder();
        setNote(kLargeDocumentNote);
        m_refresh->show();
        return;
    }
    refresh();
}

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
    // The size is read only now, because edited() is told before a deletion shrinks the text.
    if (m_document->editor()->textLength() > kLiveLimit) {
        setNote(kLargeDocumentNote);
        m_refresh->show();
        return;
    }
    refresh();
}

void PreviewPane::refresh()
{
    m_follow.stop();
    if (!m_document)
        return;
    SciEditor *editor = m_document->editor();
    const qint64 length = editor->textLength();
    // Reached for a large document only through the button or refresh() itself; the note and
    // button stay up until the text shrinks.
    const bool large = length > kLiveLimit;
    m_refresh->setVisible(large);
    setNote(large ? kLargeDocumentNote : QString());
    updateFolder();
    // A large page takes a second or more to draw.
    if (large)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QByteArray bytes;
    // Joins the editor's text pieces from 0 to length into one buffer.
    bytes.reserve(length);
    for (const QByteArrayView piece : editor->textPieces(0, length))
        bytes.append(piece);
    QScrollBar *vertical = m_browser->verticalScrollBar();
    QScrollBar *horizontal = m_browser->horizontalScrollBar();
    // setHtml resets the scroll bars, so their values are taken before it and put back after. The
    // scroll bars clamp them when the new page is shorter.
    const int top = vertical->value();
    const int left = horizontal->value();
    m_browser->showPage(QString::fromUtf8(PreviewHtml(bytes)));
    vertical->setValue(top);
    horizontal->setValue(left);
    // Pairs with the override cursor set above for the same large flag.
    if (large)
        QApplication::restoreOverrideCursor();
    Q_EMIT pageDrawn();
}

QString PreviewPane::note() const
{
    return m_note->isHidden() ? QString() : m_note->text();
}

void PreviewPane::setNote(const QString &text)
{
    m_note->setText(text);
    // Empty text hides the label, which makes note() read empty.
    m_note->setVisible(!text.isEmpty());
}

void PreviewPane::updateFolder()
{
    // Empty when there is no document or no pathOf has been set; an untitled window then gets no
    // folder.
    const QString path = m_document && m_pathOf ? m_pathOf(m_document) : QString();
    m_browser->setFolder(path.isEmpty() ? QString() : QFileInfo(path).absolutePath());
}
