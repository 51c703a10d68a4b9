#pragma once

#include "toolkit.h"

#include <QElapsedTimer>
#include <QProgressDialog>

// The progress of a long read or save: nothing for the first half second,
// then a bar with the bytes done of the total and "Отмена", over the main
// window, which takes no command meanwhile but keeps answering and drawing.
class ProgressBox : public Toolkit::Progress {
public:
    ProgressBox(const QString &text, qint64 total, QWidget *parent);

    bool advance(qint64 done) override;
    // The same for pages: done of total, or while total is 0 (the pages
    // still being counted), how many are counted so far.
    bool advancePages(int done, int total);
    QProgressDialog &dialog() { return m_dialog; }

    // How long the work goes on before the bar shows, and how often it is
    // drawn again after that.
    static constexpr int kShowAfterMs = 500;
    static constexpr int kRedrawEveryMs = 100;

private:
    // Whether the bar is to be drawn now: shown once the work has taken
    // long enough, drawn again often enough for the eye and for Отмена.
    bool due();
    // Draws the bar at value (of kSteps) with the line under the text, and
    // lets the program answer; false once cancelled.
    bool show(const QString &line, int value);

    QProgressDialog m_dialog;
    QString m_text;
    qint64 m_total;
    QElapsedTimer m_clock;
    qint64 m_lastShownMs = 0;
};
