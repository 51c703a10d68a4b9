#pragma once

// A base for the fuzzers' text boxes, which stand in for the editor on the
// loading, replaying and tagging paths alone: any call of the editing
// commands (search, undo, go to line) from those paths is a fault.

#include "document.h"
#include "fuzz_check.h"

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

} // namespace fuzz
