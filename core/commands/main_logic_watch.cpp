// MainLogic's part in files changed by other programs: what the watch's
// notice does to each window, and the answers of the bar it shows.

#include "main_logic.h"

#include "document_io.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A file's text read into memory rather than into a window, for it to go in
// as one edit: it has no caret, no undo and no one to tell of its edits.
class HeldText : public TextBox {
public:
    QByteArray text;

    QByteArrayView textView() const override { return text; }
    void setText(QByteArrayView utf8) override { text = utf8.toByteArray(); }
    void clearText() override { text.clear(); }
    QByteArray selectedText() const override { return {}; }
    void replaceSelection(QByteArrayView utf8) override { text.append(utf8); }
    void beginLoad(qsizetype expectedBytes) override
    {
        text.clear();
        text.reserve(expectedBytes);
    }
    void appendLoaded(QByteArrayView utf8) override { text.append(utf8); }
    void endLoad() override {}
    void setEditHook(EditHook) override {}
    bool replayEdit(qint64 position, qint64 removed, QByteArrayView inserted) override
    {
        if (!EditFits(text.size(), position, removed))
            return false;
        text.replace(position, removed, inserted);
        return true;
    }
    qint64 selectionStart() const override { return text.size(); }
    qint64 selectionEnd() const override { return text.size(); }
    void select(qint64, qint64, bool) override {}
    void replaceRange(qint64 start, qint64 end, QByteArrayView utf8) override
    {
        text.replace(start, end - start, NormaliseLineEnds(utf8));
    }
    void beginUndoStep() override {}
    void endUndoStep() override {}
    bool canUndo() const override { return false; }
    bool canRedo() const override { return false; }
    void undo() override {}
    void redo() override {}
    qint64 lineCount() const override { return text.count('\n') + 1; }
    void goToLine(qint64) override {}
};

// A place in the text as a line (from 0) and a byte offset in it.
struct LinePlace {
    qint64 line = 0;
    qint64 column = 0;
};

LinePlace linePlaceOf(const TextBox &box, qint64 at)
{
    LinePlace place;
    qint64 lineStart = 0;
    qint64 offset = 0;
    for (const QByteArrayView piece : box.textPieces(0, std::clamp<qint64>(at, 0, box.textSize()))) {
        for (qsizetype i = 0; i < piece.size(); ++i)
            if (piece[i] == '\n') {
                ++place.line;
                lineStart = offset + i + 1;
            }
        offset += piece.size();
    }
    place.column = offset - lineStart;
    return place;
}

// The same line of another text, or its last one, and the same column, or
// the line's end.
qint64 offsetOf(const TextBox &box, LinePlace place)
{
    qint64 offset = 0;
    qint64 line = 0;
    qint64 lineStart = 0;
    for (const QByteArrayView piece : box.textPieces(0, box.textSize())) {
        for (qsizetype i = 0; i < piece.size() && line < place.line; ++i)
            if (piece[i] == '\n') {
                ++line;
                lineStart = offset + i + 1;
            }
        offset += piece.size();
        if (line == place.line)
            break;
    }
    qint64 lineEnd = lineStart;
    const QByteArrayView rest = box.textRange(lineStart, box.textSize());
    while (lineEnd - lineStart < place.column && lineEnd - lineStart < rest.size()
           && rest[lineEnd - lineStart] != '\r' && rest[lineEnd - lineStart] != '\n')
        ++lineEnd;
    return lineEnd;
}

} // namespace

void MainLogic::watchFiles()
{
    QStringList files;
    for (const auto &[window, document] : m_documents) {
        if (!document->path().isEmpty())
            files << document->path();
        // A window that read or saved its file since its bar told of a
        // change holds what the file holds: the bar goes.
        std::optional<FileStamp> &noticed = document->noticedChange();
        if (noticed && document->stamp() && document->stamp()->sameAs(FileStamp::of(document->path()))) {
            document->window().showFileBar(FileBar::None);
            noticed.reset();
        }
    }
    m_watch->watch(files);
}

void MainLogic::checkFiles()
{
    if (m_checkingFiles)
        return;
    m_checkingFiles = true;
    for (DocumentWindow *window : m_tk.documentWindows()) {
        Document *document = this->document(window);
        if (!document || document->path().isEmpty() || !document->stamp())
            continue;
        const FileStamp now = FileStamp::of(document->path());
        if (now.sameAs(*document->stamp()))
            continue;
        if (document->noticedChange() && document->noticedChange()->sameAs(now))
            continue;
        // A window that holds its file as it was follows it; one with edits
        // of its own keeps them until the user says.
        const bool follows = now.exists() && !document->unread() && !document->binary()
                             && document->journal().state() == JournalRecorder::State::Untouched;
        if (follows && rereadFile(window, true)) {
            m_tk.showStatus(QStringLiteral("Файл изменен другой программой и перечитан."));
            continue;
        }
        document->noticedChange() = now;
        window->showFileBar(now.exists() ? FileBar::Changed : FileBar::Gone);
    }
    m_checkingFiles = false;
    showMenus();
}

void MainLogic::reloadFile(DocumentWindow *window)
{
    if (!document(window))
        return;
    rereadFile(window, false);
    showMenus();
}

void MainLogic::keepOwnText(DocumentWindow *window)
{
    // The stamp the document keeps stays the old file's: the next Save asks.
    if (document(window))
        window->showFileBar(FileBar::None);
}

bool MainLogic::rereadFile(DocumentWindow *window, bool quiet)
{
    Document &document = *m_documents.at(window);
    const QString path = document.path();
    const Encoding encoding = document.format().encoding;
    // Before reading: a change made while it is read is told next time.
    const FileStamp stamp = FileStamp::of(path);
    TextBox &box = window->textBox();
    const ViewPlace before = window->place();
    const LinePlace caret = linePlaceOf(box, before.caret);
    LoadResult read;
    if (!stamp.exists()) {
        return false;
    } else if (stamp.size <= kUndoableReloadBytes && !document.unread() && !document.binary()) {
        HeldText held;
        read = LoadDocument(path, held, {}, encoding);
        if (!read.whole() || read.binary) {
            // Told as the open command tells it, when the user asked.
            if (!quiet)
                readFile(window, path, encoding);
            return false;
        }
        // As an ordinary edit, journaled as one until the document starts
        // afresh from the file below, and one step that undo takes back.
        window->setReadOnly(false);
        UndoStep step(box);
        box.replaceRange(0, box.textSize(), held.text);
    } else if (!quiet) {
        // Read as a load, with its progress, and its errors told.
        readFile(window, path, encoding);
        const qint64 at = offsetOf(box, caret);
        window->setPlace({at, at, before.firstLine});
        return true;
    } else {
        window->setReadOnly(false);
        read = LoadDocument(path, box, {}, encoding);
        const bool untouched = read.status == LoadResult::Status::CannotOpen
                               || read.status == LoadResult::Status::TooLarge
                               || read.status == LoadResult::Status::LineTooLong;
        if (untouched) {
            window->setReadOnly(document.binary());
            return false;
        }
    }
    window->setReadOnly(read.binary);
    window->setNotice(read.binary               ? BinaryFileNotice()
                      : read.malformedBytes > 0 ? MalformedBytesNotice(read.malformedBytes, read.format.encoding)
                                                : QString());
    document.read(path, stamp, read.whole(), read.binary, read.format);
    const qint64 at = offsetOf(box, caret);
    window->setPlace({at, at, before.firstLine});
    watchFiles();
    return true;
}
