#pragma once

// The main window as the benchmarks drive it: its messages go to the output
// instead of waiting for a click, and it is on the screen before the clock
// starts.

#include "main_form.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cstdio>

class QuietWindow : public MainForm {
public:
    using MainForm::MainForm;
    Answer messageBox(const QString &text, const QString &title, Icon, Buttons buttons) override
    {
        // A CR breaks the message's lines on the screen; here it would write over them.
        std::printf("  ! message \"%s\": %s\n", qUtf8Printable(title),
                    qUtf8Printable(QString(text).replace(QLatin1Char('\r'), QLatin1Char(' '))));
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
};

// Shows the window and waits (five seconds at most) until it is on the screen.
inline void showAndWait(QWidget &window)
{
    window.show();
    QElapsedTimer exposing;
    exposing.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && exposing.elapsed() < 5000)
        QCoreApplication::processEvents();
}
