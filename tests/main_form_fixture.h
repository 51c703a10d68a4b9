#pragma once

// The real main window offscreen, as the ui tests drive it: its message boxes
// answered by script, keys typed into a text box, and the edits it tells.

#include "document_form.h"
#include "main_form.h"
#include "test_helpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The real main window with its message boxes answered by script.
class ScriptedMainForm : public MainForm {
public:
    using MainForm::MainForm;
    Answer messageBox(const QString &text, const QString &title, Icon, Buttons buttons) override
    {
        messages << title + QLatin1Char('|') + text;
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
    FileChoice openFileDialog(const QString &, const QList<FileFilter> &, int) override { return {}; }
    FileChoice saveFileDialog(const QString &, const QList<FileFilter> &, int) override
    {
        return saveChoices.isEmpty() ? FileChoice{} : saveChoices.takeFirst();
    }
    QStringList messages;
    // What the save dialogs are answered with, in turn; cancelled when none is left.
    QList<FileChoice> saveChoices;
    QList<Answer> answers;
};

struct Program {
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMainForm> form;

    explicit Program(const QByteArray &preferences = "40")
    {
        writeFile(dir.path() + QStringLiteral("/prefences.ini"), preferences);
        form = std::make_unique<ScriptedMainForm>(dir.path());
        form->logic().startUp();
        form->show();
    }
    QAction *action(const char *name) const { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    QList<QMdiSubWindow *> subs() const { return form->mdiArea()->subWindowList(); }
    DocumentForm *active() const { return static_cast<DocumentForm *>(form->activeDocumentWindow()); }
    // The items the menu rules have hidden, read from the real actions.
    QStringList hidden() const
    {
        QStringList names;
        for (const MenuItemRow &row : kMenuItems)
            if (!action(row.objectName)->isVisible())
                names << QString::fromLatin1(row.objectName);
        return names;
    }
};

// Types any text, Cyrillic included, as key presses that carry it.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// The edits a text box tells its hook, applied to a copy of the text as it
// was when the log began: the copy matches the text box exactly when every
// edit was told once, in order.
struct EditLog {
    QByteArray copy;
    QStringList told;
    bool fits = true;

    void attach(TextBox &box)
    {
        copy = box.text();
        box.setEditHook([this](qint64 position, qint64 removed, QByteArrayView inserted) {
            told << (removed ? QStringLiteral("-%1:%2").arg(position).arg(removed)
                             : QStringLiteral("+%1:%2").arg(position).arg(QString::fromUtf8(inserted)));
            if (position < 0 || position > copy.size() || removed > copy.size() - position) {
                fits = false;
                return;
            }
            copy.replace(position, removed, inserted.toByteArray());
        });
    }
    // Empty when the copy matches; otherwise what was told and what differs.
    QString mismatch(const TextBox &box) const
    {
        if (fits && copy == box.text())
            return {};
        return QStringLiteral("told [%1], copy \"%2\", text \"%3\"")
            .arg(told.join(QLatin1Char(' ')), QString::fromUtf8(copy), QString::fromUtf8(box.text()));
    }
};

