/*
 * Builds the dialog that asks where and how to write the document as an HTML page: target file,
 * page title, three options, and face, colour and size lists that apply only while the format
 * option is checked. request() reads every control into a ConvertRequest. Convert passes that
 * request to the writePage commit through PassesCheck and closes the dialog only when this
 * succeeds; Cancel rejects it. The font lists start disabled and then follow the format check box.
 */
#include "convert_form.h"

#include "convert.h"
#include "dialog_frame.h"
#include "font_tag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ConvertForm::ConvertForm(const QString &fileName, Commit<ConvertRequest> writePage, QWidget *parent)
    : QDialog(parent), m_writePage(std::move(writePage))
{
    // Widgets are created top to bottom, which is also their tab order.
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("FileName"));
    m_fileName->setMinimumWidth(320);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("Title"));

    m_showBody = new QCheckBox(QStringLiteral("Отображать текст заголовка в самом документе"), this);
    m_showBody->setObjectName(QStringLiteral("ShowBody"));
    m_block = new QCheckBox(QStringLiteral("Отступ текста от краёв документа"), this);
    m_block->setObjectName(QStringLiteral("Block"));
    m_ft = new QCheckBox(QStringLiteral("Применить формат к тексту"), this);
    m_ft->setObjectName(QStringLiteral("FT"));

    // The lists are filled from FaceList, ColourNames and SizeList in their given order; request()
    // returns row numbers, so what a row means rests on that order.
    m_fontN = MakePickList(this, QStringLiteral("FontN"), FaceList());
    m_color = MakePickList(this, QStringLiteral("Color"), ColourNames());
    m_size = MakePickList(this, QStringLiteral("Size"), SizeList());

    auto *convertButton = new QPushButton(QStringLiteral("Конвертировать"), this);
    convertButton->setObjectName(QStringLiteral("Command1"));
    // Enter anywhere in the dialog triggers Convert, and Cancel cannot become the default button
    // when it has the focus.
    convertButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("Command2"));
    cancelButton->setAutoDefault(false);

    auto *label4 = MakeLabel(this, QStringLiteral("Label4"), QStringLiteral("Имя шрифта:"), m_fontN);
    auto *label2 = MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("Цвет шрифта:"), m_color);
    auto *label3 = MakeLabel(this, QStringLiteral("Label3"), QStringLiteral("Размер шрифта:"), m_size);

    auto *fields = new QGridLayout;
    int row = 0;
    fields->addWidget(MakeLabel(this, QStringLiteral("Label5"), QStringLiteral("Имя файла:"), m_fileName), row, 0);
    fields->addWidget(m_fileName, row++, 1);
    fields->addWidget(MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Заголовок документа:"), m_title),
                      row, 0);
    fields->addWidget(m_title, row++, 1);
    fields->addWidget(m_showBody, row++, 0, 1, 2);
    fields->addWidget(m_block, row++, 0, 1, 2);
    fields->addWidget(m_ft, row++, 0, 1, 2);
    fields->addWidget(label4, row, 0);
    fields->addWidget(m_fontN, row++, 1);
    fields->addWidget(label2, row, 0);
    fields->addWidget(m_color, row++, 1);
    fields->addWidget(label3, row, 0);
    fields->addWidget(m_size, row++, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(convertButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    m_fontControls = {label4, m_fontN, label2, m_color, label3, m_size};
    // Matches the unchecked FT box at the start; the toggled connection below keeps the two in
    // step from then on.
    enableFontControls(false);

    m_fileName->setText(fileName);

    connect(m_ft, &QCheckBox::toggled, this, &ConvertForm::enableFontControls);
    connect(convertButton, &QPushButton::clicked, this, &ConvertForm::convert);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Called last, so the layout and line boxes built above get the fixed size and the lifted
    // length limit.
    SetUpDialogFrame(this, QStringLiteral("convert_form"), QStringLiteral("Конвертировать в HTML"), false);
}

ConvertRequest ConvertForm::request() const
{
    ConvertRequest request;
    request.targetPath = m_fileName->text();
    request.title = m_title->text();
    request.showTitleHeading = m_showBody->isChecked();
    request.indent = m_block->isChecked();
    request.applyFormat = m_ft->isChecked();
    // Rows are read whether or not the lists are enabled; applyFormat tells whether they count. A
    // list with no rows gives -1.
    request.faceRow = m_fontN->currentIndex();
    request.colourRow = m_color->currentIndex();
    request.sizeRow = m_size->currentIndex();
    return request;
}

void ConvertForm::enableFontControls(bool enabled)
{
    // The chosen rows stay as they are; only whether they apply changes.
    for (QWidget *control : std::as_const(m_fontControls))
        control->setEnabled(enabled);
}

// The dialog is accepted only when PassesCheck returns true for the request read at this moment.
void ConvertForm::convert()
{
    // Refused or not written, every entry stays as typed.
    if (PassesCheck(this, m_writePage, request()))
        accept();
}
