#pragma once

#include "forms.h"
#include "options.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QStackedLayout;

// The options dialog: the start-up action and autosave choice on the page
// "Главное", the editor font and colours on the page "Текст". Apply commits:
// applyOptions writes both settings files; Cancel writes nothing.
class ToolForm : public QDialog {
    Q_OBJECT

public:
    ToolForm(const OptionsState &state, Commit<OptionsState> applyOptions, QWidget *parent = nullptr);

    // The dialog's content as the controls show it now.
    OptionsState state() const;

private:
    void setState(const OptionsState &state);
    void showGeneralPage();
    void showTextPage();
    void apply();

    Commit<OptionsState> m_applyOptions;
    // kept so that the extra face row maps back to the same name
    QString m_extraFace;

    QButtonGroup *m_pages = nullptr;
    QStackedLayout *m_stack = nullptr;
    QFrame *m_gen = nullptr;
    QFrame *m_text = nullptr;
    QButtonGroup *m_startup = nullptr;
    QCheckBox *m_autoSave = nullptr;
    QComboBox *m_face = nullptr;
    QComboBox *m_size = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_italic = nullptr;
    QCheckBox *m_underline = nullptr;
    QComboBox *m_fore = nullptr;
    QComboBox *m_back = nullptr;
};
