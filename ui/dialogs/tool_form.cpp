/*
 * Builds the options dialog from an OptionsState and hands the edited state to a commit callback
 * on Apply. The constructor lays out two pages in one stacked layout, switched by a pair of
 * exclusive tab buttons. It then clears every control and loads the given state through setState.
 * state() reads the controls back into a fresh OptionsState and carries m_extraFace through
 * unchanged. apply gives that state to PassesCheck together with m_applyOptions, and closes the
 * dialog only when the check returns true; Cancel rejects without calling the callback.
 */
#include "tool_form.h"

#include "dialog_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Turns each entry of EditorSizeRows into its decimal text, keeping the order, so a row number
// counts through EditorSizeRows.
QStringList sizeTexts()
{
    QStringList texts;
    for (int size : EditorSizeRows())
        texts << QString::number(size);
    return texts;
}

// One name per EditorColourRows entry, in order; both colour lists are filled from this, so
// foreRow and backRow count through the same rows.
QStringList colourNames()
{
    QStringList names;
    for (const EditorColourRow &row : EditorColourRows())
        names << row.name;
    return names;
}

// Sets a pick-only list to the row, or to no row when the row is out of range.
void selectRow(QComboBox *list, int row)
{
    // With 5 rows, row 5 or -1 both give -1, which leaves the list showing no row instead of
    // keeping the one it had.
    list->setCurrentIndex(row >= 0 && row < list->count() ? row : -1);
}

} // namespace

// m_extraFace has no control of its own; it is held here only so that state() can hand it back
// exactly as it came in.
ToolForm::ToolForm(const OptionsState &state, Commit<OptionsState> applyOptions, QWidget *parent)
    : QDialog(parent), m_applyOptions(std::move(applyOptions)), m_extraFace(state.extraFace)
{
    auto *root = new QVBoxLayout(this);

    // The two tab buttons: push buttons that stay down, one down at a time.
    auto *tabGeneral = MakeButton(this, QStringLiteral("tab_general"), QStringLiteral("Главное"));
    auto *tabColor = MakeButton(this, QStringLiteral("tab_color"), QStringLiteral("Текст"));
    m_pages = new QButtonGroup(this);
    m_pages->setExclusive(true);
    for (QPushButton *tab : {tabGeneral, tabColor}) {
        tab->setCheckable(true);
        // Enter belongs to Apply, even while a tab button has the focus.
        tab->setAutoDefault(false);
        m_pages->addButton(tab);
    }
    // Starts down so it matches the page that showGeneralPage puts up at the end of the
    // constructor; the tabs' clicked signals switch the pages, the group only keeps one tab down.
    tabGeneral->setChecked(true);
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    tabs->addWidget(tabGeneral);
    tabs->addWidget(tabColor);
    tabs->addStretch();
    root->addLayout(tabs);

    // Both pages lie in the same place; exactly one is shown.
    auto *pages = new QWidget(this);
    // Pages are picked by widget, not by index, so the order they are added in below matters only
    // for which one the stack shows first.
    m_stack = new QStackedLayout(pages);
    m_stack->setContentsMargins(0, 0, 0, 0);
    root->addWidget(pages);

    // Page "Главное"
    m_gen = new QFrame(pages);
    m_gen->setObjectName(QStringLiteral("gen"));
    m_gen->setFrameShape(QFrame::StyledPanel);
    auto *genLayout = new QVBoxLayout(m_gen);
    auto *frame2 = new QGroupBox(QStringLiteral("При запуске программы:"), m_gen);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto *frame2Layout = new QVBoxLayout(frame2);
    // Parented to the dialog, because a QButtonGroup is not a widget: it only makes the radio
    // buttons exclusive and gives each one an id.
    m_startup = new QButtonGroup(this);
    m_startup->setExclusive(true);
    const QList<std::pair<QString, QString>> startupButtons = {
        {QStringLiteral("CTxt"), QStringLiteral("Создать новый текстовой документ")},
        {QStringLiteral("CHtml"), QStringLiteral("Создать новую веб-страницу")},
        {QStringLiteral("COpen"), QStringLiteral("Отобразить диалог для открытия файла")},
        {QStringLiteral("CNo"), QStringLiteral("Ничего не делать")},
    };
    for (qsizetype i = 0; i < startupButtons.size(); ++i) {
        auto *button = new QRadioButton(startupButtons[i].second, frame2);
        button->setObjectName(startupButtons[i].first);
        // The id is the button's index in startupButtons, 0 for CTxt up to 3 for CNo, and it is
        // the value OptionsState::startupButton holds in both directions.
        m_startup->addButton(button, int(i));
        frame2Layout->addWidget(button);
    }
    genLayout->addWidget(frame2);
    m_autoSave = MakeCheckBox(m_gen, QStringLiteral("AutoSave"), QStringLiteral("Автоматически сохранять файлы при закрытии"));
    genLayout->addWidget(m_autoSave);
    genLayout->addStretch();
    m_stack->addWidget(m_gen);

    // Page "Текст"
    m_text = new QFrame(pages);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setFrameShape(QFrame::StyledPanel);
    auto *textLayout = new QHBoxLayout(m_text);

    auto *frame1 = new QGroupBox(QStringLiteral("Шрифт"), m_text);
    frame1->setObjectName(QStringLiteral("Frame1"));
    auto *frame1Layout = new QGridLayout(frame1);
    m_face = MakePickList(frame1, QStringLiteral("FName"), FaceRows(state));
    m_size = MakePickList(frame1, QStringLiteral("FSize"), sizeTexts());
    frame1Layout->addWidget(MakeLabel(frame1, QStringLiteral("Label1"), QStringLiteral("Имя:"), m_face), 0, 0);
    frame1Layout->addWidget(m_face, 0, 1);
    frame1Layout->addWidget(MakeLabel(frame1, QStringLiteral("Label2"), QStringLiteral("Размер:"), m_size), 1, 0);
    frame1Layout->addWidget(m_size, 1, 1);
    m_bold = MakeCheckBox(frame1, QStringLiteral("B"), QStringLiteral("Жирный"));
    m_italic = MakeCheckBox(frame1, QStringLiteral("I"), QStringLiteral("Курсив"));
    m_underline = MakeCheckBox(frame1, QStringLiteral("U"), QStringLiteral("Подчеркнутый"));
    auto *boldItalic = new QHBoxLayout;
    boldItalic->addWidget(m_bold);
    boldItalic->addWidget(m_italic);
    boldItalic->addStretch();
    frame1Layout->addLayout(boldItalic, 2, 0, 1, 2);
    frame1Layout->addWidget(m_underline, 3, 0, 1, 2);
    textLayout->addWidget(frame1);

    auto *frame3 = new QGroupBox(QStringLiteral("Цвет"), m_text);
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto *frame3Layout = new QVBoxLayout(frame3);
    m_fore = MakePickList(frame3, QStringLiteral("FC"), colourNames());
    m_back = MakePickList(frame3, QStringLiteral("BC"), colourNames());
    frame3Layout->addWidget(MakeLabel(frame3, QStringLiteral("Label3"), QStringLiteral("Шрифт:"), m_fore));
    frame3Layout->addWidget(m_fore);
    frame3Layout->addWidget(MakeLabel(frame3, QStringLiteral("Label4"), QStringLiteral("Фон:"), m_back));
    frame3Layout->addWidget(m_back);
    frame3Layout->addStretch();
    textLayout->addWidget(frame3);
    m_stack->addWidget(m_text);

    auto *applyButton = MakeButton(this, QStringLiteral("Apply_button"), QStringLiteral("Применить"));
    auto *cancelButton = MakeButton(this, QStringLiteral("Cancel_button"), QStringLiteral("Отмена"));
    // Enter anywhere in the dialog clicks Apply and so runs apply(), rather than closing the
    // dialog with accept.
    applyButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    root->addLayout(buttons);

    // Tab order follows the layout, top to bottom.
    QList<QWidget *> order = {tabGeneral, tabColor};
    for (QAbstractButton *b : m_startup->buttons())
        order << b;
    order << m_autoSave << m_face << m_size << m_bold << m_italic << m_underline << m_fore << m_back
          << applyButton << cancelButton;
    // setTabOrder(a, b) puts b right after a, so chaining the n widgets takes n-1 calls, each
    // pairing a widget with the one before it.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(tabGeneral, &QPushButton::clicked, this, &ToolForm::showGeneralPage);
    connect(tabColor, &QPushButton::clicked, this, &ToolForm::showTextPage);
    connect(applyButton, &QPushButton::clicked, this, &ToolForm::apply);
    // Cancel goes straight to reject, and m_applyOptions is not called on this path.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The design state: no start-up button, nothing ticked, no row in any list,
    // page "Главное"; then what the settings files hold.
    for (QComboBox *list : {m_face, m_size, m_fore, m_back})
        list->setCurrentIndex(-1);
    // Keeps the page that is shown in step with the tab that was checked above.
    showGeneralPage();
    // Runs after the reset, so a value out of range (a start-up id with no button, a row past a
    // list's end) leaves the empty reset state rather than an earlier choice.
    setState(state);

    SetUpDialogFrame(this, QStringLiteral("tool_form"), QStringLiteral("Параметры"), false);
}

void ToolForm::setState(const OptionsState &state)
{
    // An id with no button, such as the -1 that checkedId gives when nothing was checked, leaves
    // the group as it is.
    if (QAbstractButton *button = m_startup->button(state.startupButton))
        button->setChecked(true);
    m_autoSave->setChecked(state.autoSave);
    selectRow(m_face, state.faceRow);
    selectRow(m_size, state.sizeRow);
    m_bold->setChecked(state.bold);
    m_italic->setChecked(state.italic);
    m_underline->setChecked(state.underline);
    selectRow(m_fore, state.foreRow);
    selectRow(m_back, state.backRow);
}

OptionsState ToolForm::state() const
{
    OptionsState state;
    // -1 when no start-up button is checked; in the same way, each currentIndex below is -1 when
    // its list shows no row.
    state.startupButton = m_startup->checkedId();
    state.autoSave = m_autoSave->isChecked();
    state.faceRow = m_face->currentIndex();
    state.extraFace = m_extraFace;
    state.sizeRow = m_size->currentIndex();
    state.bold = m_bold->isChecked();
    state.italic = m_italic->isChecked();
    state.underline = m_underline->isChecked();
    state.foreRow = m_fore->currentIndex();
    state.backRow = m_back->currentIndex();
    return state;
}

void ToolForm::showGeneralPage()
{
    m_stack->setCurrentWidget(m_gen);
}

void ToolForm::showTextPage()
{
    m_stack->setCurrentWidget(m_text);
}

// accept() is reached only when PassesCheck returns true, so exec() reports Accepted only after
// the check with m_applyOptions has passed.
void ToolForm::apply()
{
    // Not written, the dialog stays open so that the choices are not lost.
    if (PassesCheck(this, m_applyOptions, state()))
        accept();
}
