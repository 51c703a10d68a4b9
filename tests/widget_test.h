#pragma once

// Helpers for tests that drive real widgets offscreen.

#include "forms.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <functional>

// The child of that objectName, or the whole test program stops with a
// message naming what is missing (rather than a null pointer crashing later).
template <typename T>
T *child(const QObject &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    if (!found)
        qFatal("%s has no child %s of the expected type", qPrintable(parent.objectName()), qPrintable(name));
    return found;
}

// Fails the running test, and closes the dialog, when a modal dialog stays
// open for a second with nobody answering it: without it a test that opens a
// dialog by mistake would hang until the watchdog ends the whole program. A
// test answers a dialog it expects with expect() or with its own
// QTimer::singleShot(0, ...); one it shows itself and drives by hand is
// closed well within the second.
class ModalGuard : public QObject {
public:
    ModalGuard()
    {
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &ModalGuard::poll);
        m_timer.start();
    }

    // The next modal dialog goes to handler, which must close it. A handler
    // left unused when its test function ends is dropped.
    void expect(std::function<void(QWidget *)> handler)
    {
        m_expected << Expected{QString::fromLatin1(QTest::currentTestFunction()), std::move(handler)};
    }
    // Titles of the dialogs closed because nobody answered them.
    QStringList unanswered;

private:
    struct Expected {
        QString testFunction;
        std::function<void(QWidget *)> handler;
    };

    void poll()
    {
        const QString test = QString::fromLatin1(QTest::currentTestFunction());
        m_expected.removeIf([&](const Expected &e) { return e.testFunction != test; });
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_busy) {
            m_seen = nullptr;
            return;
        }
        if (!m_expected.isEmpty()) {
            const auto handler = m_expected.takeFirst().handler;
            m_busy = true;
            handler(modal);
            m_busy = false;
            return;
        }
        if (modal != m_seen) {
            m_seen = modal;
            m_polls = 0;
            return;
        }
        if (++m_polls < 20)
            return;
        m_seen = nullptr;
        unanswered << modal->windowTitle();
        QTest::qFail(qPrintable(QStringLiteral("a modal dialog \"%1\" stayed open with nobody answering it")
                                    .arg(modal->windowTitle())),
                     __FILE__, __LINE__);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QTimer m_timer;
    QList<Expected> m_expected;
    QPointer<QWidget> m_seen;
    int m_polls = 0;
    bool m_busy = false;
};

// Stands in for a dialog's check: records every value it is given and refuses
// with the queued notices, one per confirmation, then lets the dialog close.
template <typename Input>
struct RecordingCheck {
    QList<Input> seen;
    QList<Notice> refusals;

    Check<Input> check()
    {
        return [this](const Input &input) -> std::optional<Notice> {
            seen << input;
            if (refusals.isEmpty())
                return std::nullopt;
            return refusals.takeFirst();
        };
    }
};

// What a message box showed before the test pressed its OK button.
struct ShownBox {
    bool opened = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The next modal dialog is recorded into shown and closed; anything but a
// message box is closed too, and its title kept so the comparison fails.
inline void answerMessageBox(ModalGuard &guard, ShownBox &shown)
{
    guard.expect([&shown](QWidget *modal) {
        shown.opened = true;
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            shown.title = QStringLiteral("not a message box: ") + modal->windowTitle();
            modal->close();
            return;
        }
        shown.text = box->text();
        shown.title = box->windowTitle();
        shown.icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
}
