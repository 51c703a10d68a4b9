#pragma once

// A base for the fuzzers' text boxes, which stand in for the editor on the
// loading, replaying and tagging paths alone: any call of the editing
// commands (search, undo, go to line) from those paths is a fault.

#include "document.h"
#include "fuzz_check.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace fuzz {

class LoadingTextBox : public TextBox {
public:
    qint64 selectionStart() const override { fail("selectionStart on a load path", __FILE__, __LINE__); }
    qint64 selectionEnd() const override { fail("selectionEnd on a load path", __FILE__, __LINE__); }
    void select(qint64, qint64, bool) override { fail("select on a load path", __FILE__, __LINE__); }
    void replaceRange(qint64, qint64, QByteArrayView) override { fail("replaceRange on a load path", __FILE__, __LINE__); }
    void beginUndoStep() override { fail("beginUndoStep on a load path", __FILE__, __LINE__); }
    void endUndoStep() override { fail("endUndoStep on a load path", __FILE__, __LINE__); }
    bool canUndo() const override { fail("canUndo on a load path", __FILE__, __LINE__); }
    bool canRedo() const override { fail("canRedo on a load path", __FILE__, __LINE__); }
    void undo() override { fail("undo on a load path", __FILE__, __LINE__); }
    void redo() override { fail("redo on a load path", __FILE__, __LINE__); }
    qint64 lineCount() const override { fail("lineCount on a load path", __FILE__, __LINE__); }
    void goToLine(qint64) override { fail("goToLine on a load path", __FILE__, __LINE__); }
};

// Records what a load gives it, once.
class LoadedBox : public LoadingTextBox {
public:
    QByteArray loaded;
    qsizetype expected = -1;
    int loads = 0;
    bool loading = false;

    QByteArrayView textView() const override { return loaded; }
    void setText(QByteArrayView) override { fail("setText while loading", __FILE__, __LINE__); }
    void clearText() override { fail("clearText while loading", __FILE__, __LINE__); }
    QByteArray selectedText() const override { return {}; }
    void replaceSelection(QByteArrayView) override { fail("replaceSelection while loading", __FILE__, __LINE__); }
    void beginLoad(qsizetype expectedBytes) override
    {
        FUZZ_CHECK(!loading);
        loading = true;
        ++loads;
        expected = expectedBytes;
        loaded.clear();
    }
    void appendLoaded(QByteArrayView utf8) override
    {
        FUZZ_CHECK(loading);
        loaded += utf8;
    }
    void endLoad() override
    {
        FUZZ_CHECK(loading);
        loading = false;
    }
    void setEditHook(EditHook) override {}
    bool replayEdit(qint64, qint64, QByteArrayView) override
    {
        fail("replayEdit while loading", __FILE__, __LINE__);
        return false;
    }
};

// Made once a run, in memory where possible; TMPDIR, when set, wins
// (scripts/fuzz points it at a scratch folder that it removes afterwards).
inline QString tempFolder()
{
    static QTemporaryDir dir = [] {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        if (!qEnvironmentVariableIsSet("TMPDIR") && shm.isDir() && shm.isWritable())
            return QTemporaryDir(QStringLiteral("/dev/shm/quillora-fuzz-XXXXXX"));
        return QTemporaryDir();
    }();
    if (!dir.isValid())
        fail("no temporary folder", __FILE__, __LINE__, dir.errorString().toUtf8());
    return dir.path();
}

} // namespace fuzz
