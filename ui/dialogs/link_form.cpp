/*
 * Builds the link dialog: a link text box, a read-only file box that starts at kThisDocument and
 * changes only through the browse callback, an optional bookmark name, and a choice between this
 * window and a new one, with Cancel and OK. OK accepts without any check. input() then copies each
 * control as it stands, including the bookmark name when its checkbox is off, for the caller to
 * build the tag from.
 */
#include "link_form.h"

#include "dialog_frame.h"
#include "file_links.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

LinkForm::LinkForm(const QString &linkText, Browse browse, QWidget *parent)
    : QDialog(parent), m_browse(std::move(browse))
{
    m_linkText = new QLineEdit(this);
    m_linkText->setObjectName(QStringLiteral("LT"));
    m_linkText->setAccessibleName(QStringLiteral("Текст ссылки:"));
    m_linkText->setMinimumWidth(260);
    auto *linkLabel = new QLabel(QStringLiteral("Текст ссылки:"), this);
    linkLabel->setObjectName(QStringLiteral("Label3"));
    linkLabel->setBuddy(m_linkText);

    // Only Browse writes the file name.
    m_fileName = new QLineEdit(kThisDocument, this);
    m_fileName->setObjectName(QStringLiteral("FileName"));
    m_fileName->setReadOnly(true);
    m_fileName->setAccessibleName(QStringLiteral("Имя файла:"));
    auto *fileLabel = new QLabel(QStringLiteral("Имя файла:"), this);
    fileLabel->setObjectName(QStringLiteral("Label1"));
    fileLabel->setBuddy(m_fileName);
    auto *browseButton = MakeButton(this, QStringLiteral("Command1"), QStringLiteral("Обзор"));

    m_bookmarkOn = new QCheckBox(QStringLiteral("Закладка"), this);
    m_bookmarkOn->setObjectName(QStringLiteral("Wa"));
    m_bookmarkName = new QLineEdit(this);
    m_bookmarkName->setObjectName(QStringLiteral("WaName"));
    m_bookmarkName->setAccessibleName(QStringLiteral("Закладка"));

    auto *openInLabel = new QLabel(QStringLiteral("Открыть ссылку в"), this);
    openInLabel->setObjectName(QStringLiteral("Label2"));
    auto *thisWindow = new QRadioButton(QStringLiteral("этом окне"), this);
    thisWindow->setObjectName(QStringLiteral("OpThis"));
    // This window is checked from the start, so one of the two radio buttons is always on. Only
    // the new-window button is kept as a member, because input() reads just that one.
    thisWindow->setChecked(true);
    m_newWindow = new QRadioButton(QStringLiteral("новом окне"), this);
    m_newWindow->setObjectName(QStringLiteral("NewWin"));
    // The button group, owned by the dialog, ties the two radio buttons into one exclusive pair.
    auto *windowGroup = new QButtonGroup(this);
    windowGroup->addButton(thisWindow);
    windowGroup->addButton(m_newWindow);

    auto *cancelButton = MakeButton(this, QStringLiteral("Command3"), QStringLiteral("Отмена"));
    auto *okButton = MakeButton(this, QStringLiteral("Command2"), QStringLiteral("ОК")); // Cyrillic О and К

    auto *grid = new QGridLayout;
    grid->addWidget(linkLabel, 0, 0);
    // The text and bookmark boxes span columns 1–3. The file box spans only 1–2, so Browse fits in
    // column 3 of the same row.
    grid->addWidget(m_linkText, 0, 1, 1, 3);
    grid->addWidget(fileLabel, 1, 0);
    grid->addWidget(m_fileName, 1, 1, 1, 2);
    grid->addWidget(browseButton, 1, 3);
    grid->addWidget(m_bookmarkOn, 2, 0);
    grid->addWidget(m_bookmarkName, 2, 1, 1, 3);
    grid->addWidget(openInLabel, 3, 0);
    grid->addWidget(thisWindow, 3, 1);
    grid->addWidget(m_newWindow, 3, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(MakeButtonRow({cancelButton, okButton}, okButton));

    // The tab order runs from the link text through the window choice to Cancel and OK, each
    // widget chained to the one before it.
    const QList<QWidget *> order = {m_linkText, m_fileName, browseButton, m_bookmarkOn, m_bookmarkName,
                                    thisWindow, m_newWindow, cancelButton, okButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(browseButton, &QPushButton::clicked, this, &LinkForm::browse);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    SetUpDialogFrame(this, QStringLiteral("link_form"), QStringLiteral("Вставка ссылки"), false);

    // Whole: after the frame has lifted the line box's length limit.
    m_linkText->setText(linkText);
}

void LinkForm::browse()
{
    // An empty path, from a missing callback or a cancelled pick, keeps the file name, so it stays
    // at kThisDocument until a file is chosen.
    const QString path = m_browse ? m_browse() : QString();
    if (!path.isEmpty())
        m_fileName->setText(path);
}

LinkTagInput LinkForm::input() const
{
    LinkTagInput input;
    input.fileText = m_fileName->text();
    input.bookmarkOn = m_bookmarkOn->isChecked();
    input.bookmarkName = m_bookmarkName->text();
    input.newWindow = m_newWindow->isChecked();
    // Fields are copied as they are, with no trimming or checks; linkText holds whatever the user
    // left in the box, edited or not.
    input.linkText = m_linkText->text();
    return input;
}
