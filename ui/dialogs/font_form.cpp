/*
 * Builds the font dialog: three pick lists for face, colour and size, each with a label in a grid,
 * above Insert and Cancel buttons that accept or reject. input() returns the three current row
 * indexes, not the text shown, so what each index means depends on the order of FaceList,
 * ColourNames and SizeList.
 */
#include "font_form.h"

#include "dialog_frame.h"
#include "font_tag.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FontForm::FontForm(QWidget *parent) : QDialog(parent)
{
    auto *grid = new QGridLayout;
    // Each row puts the caption in column 0 and the list in column 1. The label is the list's
    // buddy, and the caption is reused as the list's accessible name.
    auto addRow = [&](int row, const QString &labelName, const QString &caption, QComboBox *list) {
        auto *label = new QLabel(caption, this);
        label->setObjectName(labelName);
        label->setBuddy(list);
        list->setAccessibleName(caption);
        grid->addWidget(label, row, 0);
        grid->addWidget(list, row, 1);
    };
    m_face = MakePickList(this, QStringLiteral("FontN"), FaceList());
    addRow(0, QStringLiteral("Label1"), QStringLiteral("Имя шрифта:"), m_face);
    m_colour = MakePickList(this, QStringLiteral("Color"), ColourNames());
    addRow(1, QStringLiteral("Label2"), QStringLiteral("Цвет шрифта:"), m_colour);
    m_size = MakePickList(this, QStringLiteral("Size"), SizeList());
    addRow(2, QStringLiteral("Label3"), QStringLiteral("Размер шрифта:"), m_size);

    auto *insertButton = new QPushButton(QStringLiteral("Вставить"), this);
    insertButton->setObjectName(QStringLiteral("Command1"));
    // Default, so Enter accepts the dialog.
    insertButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("Command2"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(insertButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Every opening starts from the default row of each list.
    m_face->setCurrentIndex(0);
    m_colour->setCurrentIndex(0);
    m_size->setCurrentIndex(0);

    connect(insertButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    SetUpDialogFrame(this, QStringLiteral("font_form"), QStringLiteral("Вставка шрифта для тега"), false);
}

FontTagInput FontForm::input() const
{
    // The indexes are in face, colour, size order; an untouched dialog gives {0, 0, 0}.
    return {m_face->currentIndex(), m_colour->currentIndex(), m_size->currentIndex()};
}
