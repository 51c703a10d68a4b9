#include "about_form.h"

#include "dialog_frame.h"
#include "main_logic.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Label1: a transparent label over the whole box that closes it on a click.
class ClickCloser : public QLabel {
public:
    explicit ClickCloser(QDialog *dialog) : QLabel(dialog), m_dialog(dialog)
    {
        setObjectName(QStringLiteral("Label1"));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    // Any mouse release over the box accepts it; the label covers all the content because it
    // shares its grid cell.
    void mouseReleaseEvent(QMouseEvent *) override { m_dialog->accept(); }

private:
    QDialog *m_dialog;
};

// A 48 by 48 picture: a light page with a black border, five ruled lines at y = 12, 18, 24, 30 and
// 36, and a thick slanted stroke across it.
QPixmap productPicture()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xF5, 0xF0, 0xE0));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawRect(8, 4, 30, 40);
    p.setPen(QPen(QColor(0x40, 0x40, 0x90), 2));
    for (int y = 12; y <= 36; y += 6)
        p.drawLine(13, y, 33, y);
    p.setPen(QPen(QColor(0x80, 0x30, 0x10), 3));
    p.drawLine(24, 40, 44, 10);
    return pixmap;
}

} // namespace

AboutForm::AboutForm(QWidget *parent) : QDialog(parent)
{
    auto *strip = new QFrame(this);
    strip->setAutoFillBackground(true);
    QPalette stripPalette = strip->palette();
    // The strip takes the Dark colour of the dialog's own palette, so it follows the platform
    // style.
    stripPalette.setColor(QPalette::Window, palette().color(QPalette::Dark));
    strip->setPalette(stripPalette);
    auto *picture = new QLabel(strip);
    picture->setPixmap(productPicture());
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->addWidget(picture);
    stripLayout->addStretch();

    auto *name = new QLabel(kProductName, this);
    name->setObjectName(QStringLiteral("pr_name"));
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPointSizeF(9.75);
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto *version = new QLabel(QStringLiteral("версия 2.7"), this);
    version->setObjectName(QStringLiteral("Label2"));
    version->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *description = new QLabel(
        QStringLiteral("Мощный текстовой редактор для изменения текстовых файлов. Поддерживает все текстовые форматы "
                       "а также может работать с веб-страницами и вставлять в них теги."),
        this);
    description->setObjectName(QStringLiteral("pr_description"));
    description->setWordWrap(true);
    auto *date = new QLabel(QStringLiteral("© 2026 Kestrova Quillora"), this);
    date->setObjectName(QStringLiteral("pr_date"));

    auto *right = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(name);
    top->addStretch();
    top->addWidget(version);
    right->addLayout(top);
    right->addWidget(line);
    right->addWidget(description);
    right->addStretch();
    right->addWidget(date);

    auto *content = new QWidget(this);
    auto *row = new QHBoxLayout(content);
    // No margin on the left or top, so the strip meets the box's edges; 8 pixels on the right and
    // bottom keep the text off them.
    row->setContentsMargins(0, 0, 8, 8);
    row->addWidget(strip);
    row->addLayout(right, 1);
    // With a fixed width, the wrapped description sets the height, which the fixed-size frame then
    // follows.
    content->setFixedWidth(420);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(content, 0, 0);
    // Added after the content and into the same cell, so it lies on top and gets every click.
    grid->addWidget(new ClickCloser(this), 0, 0);

    SetUpDialogFrame(this, QStringLiteral("about_form"), QStringLiteral("О программе"), false);
}

void AboutForm::keyPressEvent(QKeyEvent *event)
{
    // With no buttons and no close box, Escape and Enter are the keyboard's way out.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        accept();
    else
        QDialog::keyPressEvent(event);
}
