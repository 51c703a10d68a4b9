/*
 * Builds the dialog for a <div> around the selection: a width box and a height box, each with its
 * own Точек/Процентов pair, plus Insert and Cancel buttons. Both pairs start on Точек. input()
 * reports a unit as Percent only when its Процентов button is checked, and passes the typed text
 * on as it stands, with no check for digits or emptiness.
 */
#include "div_form.h"

#include "dialog_frame.h"
#include "div_tag.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// What MakeUnitPair returns: the frame to lay out, and both buttons for the tab order and for
// reading the choice.
struct UnitPair {
    QFrame *frame;
    QRadioButton *pixels;
    QRadioButton *percent;
};

// A borderless frame holding one "Точек"/"Процентов" pair; each pair is a
// group of its own, independent of the other.
UnitPair MakeUnitPair(QWidget *parent, const QString &frameName, const QString &pixelsName,
                      const QString &percentName, const QString &accessibleName)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(frameName);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setAccessibleName(accessibleName);
    auto *pixels = new QRadioButton(QStringLiteral("Точек"), frame);
    pixels->setObjectName(pixelsName);
    pixels->setChecked(true);
    auto *percent = new QRadioButton(QStringLiteral("Процентов"), frame);
    percent->setObjectName(percentName);
    // The group belongs to the frame, so each pair's buttons exclude only each other; the width
    // choice and the height choice never affect one another.
    auto *group = new QButtonGroup(frame);
    group->addButton(pixels);
    group->addButton(percent);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pixels);
    layout->addWidget(percent);
    return {frame, pixels, percent};
}

} // namespace

DivForm::DivForm(QWidget *parent) : QDialog(parent)
{
    m_width = new QLineEdit(this);
    m_width->setObjectName(QStringLiteral("widthD"));
    // The accessible name repeats the label's caption, as MakeLabel would set it.
    m_width->setAccessibleName(QStringLiteral("Ширина:"));
    auto *widthLabel = new QLabel(QStringLiteral("Ширина:"), this);
    widthLabel->setObjectName(QStringLiteral("Label1"));
    widthLabel->setBuddy(m_width);
    const UnitPair widthUnits = MakeUnitPair(this, QStringLiteral("Frame1"), QStringLiteral("WT"),
                                             QStringLiteral("WP"), QStringLiteral("Ширина:"));
    m_widthPercent = widthUnits.percent;

    m_height = new QLineEdit(this);
    m_height->setObjectName(QStringLiteral("HeightD"));
    m_height->setAccessibleName(QStringLiteral("Высота:"));
    auto *heightLabel = new QLabel(QStringLiteral("Высота:"), this);
    heightLabel->setObjectName(QStringLiteral("Label2"));
    heightLabel->setBuddy(m_height);
    const UnitPair heightUnits = MakeUnitPair(this, QStringLiteral("Frame2"), QStringLiteral("HT"),
                                              QStringLiteral("HP"), QStringLiteral("Высота:"));
    m_heightPercent = heightUnits.percent;

    auto *insertButton = new QPushButton(QStringLiteral("Вставить"), this);
    insertButton->setObjectName(QStringLiteral("Command1"));
    insertButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("Command2"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(widthLabel, 0, 0);
    grid->addWidget(m_width, 1, 0);
    // Each unit frame spans the label's row and the box's row beside them; the buttons sit in a
    // third column.
    grid->addWidget(widthUnits.frame, 0, 1, 2, 1);
    grid->addWidget(heightLabel, 2, 0);
    grid->addWidget(m_height, 3, 0);
    grid->addWidget(heightUnits.frame, 2, 1, 2, 1);
    grid->addWidget(insertButton, 0, 2);
    grid->addWidget(cancelButton, 1, 2);

    // Tab goes width, its units, height, its units, then the buttons, whatever the grid's
    // placement. Each setTabOrder call links one pair, so 8 widgets take 7 calls.
    const QList<QWidget *> order = {m_width,  widthUnits.pixels,  widthUnits.percent, m_height,
                                    heightUnits.pixels, heightUnits.percent, insertButton, cancelButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(insertButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    SetUpDialogFrame(this, QStringLiteral("div_form"), QStringLiteral("Вставка DIV-поля"), false);
}

DivInput DivForm::input() const
{
    // Only the Процентов buttons are kept: an unchecked one means Точек, which is also the
    // starting choice.
    return {m_width->text(), m_widthPercent->isChecked() ? DivUnit::Percent : DivUnit::Pixels, m_height->text(),
            m_heightPercent->isChecked() ? DivUnit::Percent : DivUnit::Pixels};
}
