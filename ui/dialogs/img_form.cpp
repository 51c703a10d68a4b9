/*
 * Builds the picture dialog: a read-only location box filled only by the browse callback, a border
 * box, an optional width and height pair and an optional tooltip text, with Insert and Cancel. Two
 * checkboxes gate the optional parts by enabling or disabling their controls. input() copies every
 * control's text and state as it stands, disabled ones included, and leaves the meaning to whoever
 * builds the tag. Insert runs the check callback through PassesCheck and accepts only when it
 * passes.
 */
#include "img_form.h"

#include "dialog_frame.h"
#include "file_links.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *MakeEdit(QWidget *parent, const QString &objectName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

} // namespace

ImgForm::ImgForm(Check<ImageTagInput> check, Browse browse, QWidget *parent)
    : QDialog(parent), m_check(std::move(check)), m_browse(std::move(browse))
{
    // Only Browse writes the file name.
    m_fileName = MakeEdit(this, QStringLiteral("FileName"));
    m_fileName->setReadOnly(true);
    m_fileName->setMinimumWidth(260);
    auto *fileLabel = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Расположение:"), m_fileName);
    auto *browseButton = new QPushButton(QStringLiteral("Обзор"), this);
    browseButton->setObjectName(QStringLiteral("Command1"));

    m_sizeOn = new QCheckBox(QStringLiteral("Задать размеры:"), this);
    m_sizeOn->setObjectName(QStringLiteral("WH"));
    m_border = MakeEdit(this, QStringLiteral("BW"));
    // The border box starts at "0" and holds at most five characters; its text is passed on as
    // text, unparsed.
    m_border->setMaxLength(5);
    m_border->setText(QStringLiteral("0"));
    auto *borderLabel = MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("Размер границы:"), m_border);

    m_width = MakeEdit(this, QStringLiteral("Wi"));
    m_widthLabel = MakeLabel(this, QStringLiteral("Label3"), QStringLiteral("Ширина:"), m_width);
    m_tipOn = new QCheckBox(QStringLiteral("Текст подсказки:"), this);
    m_tipOn->setObjectName(QStringLiteral("Tip"));

    m_height = MakeEdit(this, QStringLiteral("He"));
    m_heightLabel = MakeLabel(this, QStringLiteral("Label4"), QStringLiteral("Высота:"), m_height);
    m_tipText = MakeEdit(this, QStringLiteral("TipText"));
    m_tipText->setAccessibleName(QStringLiteral("Текст подсказки:"));

    auto *insertButton = new QPushButton(QStringLiteral("Вставить"), this);
    insertButton->setObjectName(QStringLiteral("Command2"));
    insertButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("Command3"));

    auto *grid = new QGridLayout;
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(m_fileName, 0, 1, 1, 2);
    grid->addWidget(browseButton, 0, 3);
    // Row 0 has the location spanning columns 1–2 and Browse in column 3. The checkboxes and the
    // tooltip box span two columns, so the width and height pairs line up under the location
    // label.
    grid->addWidget(m_sizeOn, 1, 0, 1, 2);
    grid->addWidget(borderLabel, 1, 2);
    grid->addWidget(m_border, 1, 3);
    grid->addWidget(m_widthLabel, 2, 0);
    grid->addWidget(m_width, 2, 1);
    grid->addWidget(m_tipOn, 2, 2, 1, 2);
    grid->addWidget(m_heightLabel, 3, 0);
    grid->addWidget(m_height, 3, 1);
    grid->addWidget(m_tipText, 3, 2, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(insertButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The tab order follows the rows left to right; each setTabOrder call chains a widget to the
    // one before it.
    const QList<QWidget *> order = {m_fileName, browseButton, m_sizeOn,  m_border,     m_width,
                                    m_tipOn,    m_height,     m_tipText, insertButton, cancelButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Both optional parts start disabled. The size controls go through updateSizeControls while
    // the checkbox is still unchecked. The tooltip box is disabled directly, because toggled fires
    // only on a change.
    updateSizeControls();
    m_tipText->setEnabled(false);

    connect(browseButton, &QPushButton::clicked, this, &ImgForm::browse);
    connect(m_sizeOn, &QCheckBox::toggled, this, &ImgForm::updateSizeControls);
    connect(m_tipOn, &QCheckBox::toggled, m_tipText, &QWidget::setEnabled);
    connect(insertButton, &QPushButton::clicked, this, &ImgForm::insert);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    SetUpDialogFrame(this, QStringLiteral("img_form"), QStringLiteral("Вставка рисунка"), false);
}

void ImgForm::browse()
{
    // A missing callback or a cancelled pick (an empty path) leaves the current file name as it
    // is.
    const QString path = m_browse ? m_browse() : QString();
    if (!path.isEmpty())
        m_fileName->setText(path);
}

void ImgForm::updateSizeControls()
{
    const bool on = m_sizeOn->isChecked();
    // The labels are disabled together with their boxes so they grey out as a pair. The casts give
    // the initializer list a single element type.
    for (QWidget *widget : {static_cast<QWidget *>(m_widthLabel), static_cast<QWidget *>(m_heightLabel),
                            static_cast<QWidget *>(m_width), static_cast<QWidget *>(m_height)})
        widget->setEnabled(on);
}

ImageTagInput ImgForm::input() const
{
    ImageTagInput input;
    input.path = m_fileName->text();
    input.border = m_border->text();
    input.sizeOn = m_sizeOn->isChecked();
    input.width = m_width->text();
    input.height = m_height->text();
    input.tipOn = m_tipOn->isChecked();
    input.tipText = m_tipText->text();
    return input;
}

void ImgForm::insert()
{
    // Refused, the dialog stays open so that the user can browse for a file.
    if (PassesCheck(this, m_check, input()))
        accept();
}
