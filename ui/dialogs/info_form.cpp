/*
 * Builds the document information dialog. Its icons are painted at run time into 32-pixel pixmaps:
 * SheetIcon draws a page with a folded corner, then hands the painter to a callback that adds the
 * marks for a text, HTML or unknown file. The constructor stacks all three file icons, hidden, in
 * one grid cell and shows the one that matches the file type. It then fills the name, type and
 * counts from the DocumentInfo passed in; the dialog reads nothing from it afterwards.
 */
#include "info_form.h"

#include "dialog_frame.h"
#include "info.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Side in pixels of every painted pixmap and of the labels that hold the file icons.
constexpr int kIconSize = 32;

// A white sheet with a folded top right corner; draw then adds the marks.
template <typename Marks>
QPixmap SheetIcon(Marks draw)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    // The coordinates sit on half pixels so that the 1-pixel antialiased outline falls on whole
    // pixels instead of blurring across two.
    sheet.moveTo(5.5, 1.5);
    sheet.lineTo(20.5, 1.5);
    sheet.lineTo(27.5, 8.5);
    sheet.lineTo(27.5, 30.5);
    sheet.lineTo(5.5, 30.5);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    QPainterPath fold;
    fold.moveTo(20.5, 1.5);
    fold.lineTo(20.5, 8.5);
    fold.lineTo(27.5, 8.5);
    p.setBrush(QColor(215, 215, 215));
    p.drawPath(fold);
    // The painter still carries the outline pen and the fold's grey brush at this point; each
    // callback sets its own pen before it draws.
    draw(p);
    return pixmap;
}

void DrawMark(QPainter &p, const QString &mark, const QColor &colour, int pixelSize, const QRect &box)
{
    QFont font;
    font.setBold(true);
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(colour);
    // The mark is centred in box, drawn bold at pixelSize pixels in the default font family.
    p.drawText(box, Qt::AlignCenter, mark);
}

QPixmap TextIcon()
{
    return SheetIcon([](QPainter &p) {
        // Antialiasing is turned off so the text lines stay crisp single-pixel strokes.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(60, 60, 60), 1));
        for (int y = 12; y <= 26; y += 3)
            p.drawLine(9, y, y == 26 ? 17 : 23, y);
    });
}

QPixmap HtmlIcon()
{
    return SheetIcon([](QPainter &p) {
        // A 2.2-pixel pen with rounded caps and joins keeps the two chevrons readable as brackets
        // at 32 pixels.
        p.setPen(QPen(QColor(30, 90, 200), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // "<" and ">" as strokes, so the icon does not depend on a font.
        p.drawPolyline(QPolygonF({QPointF(14, 14), QPointF(9, 19), QPointF(14, 24)}));
        p.drawPolyline(QPolygonF({QPointF(19, 14), QPointF(24, 19), QPointF(19, 24)}));
    });
}

QPixmap UnknownIcon()
{
    return SheetIcon([](QPainter &p) {
        // The box starts at y 8, below the folded corner, so the "?" sits in the body of the page.
        DrawMark(p, QStringLiteral("?"), QColor(120, 120, 120), 18, QRect(5, 8, 23, 22));
    });
}

// The dialog's own icon: a blue disc with an "i".
QPixmap WindowIcon()
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 60, 150), 1.5));
    p.setBrush(QColor(50, 110, 210));
    // A 28-pixel disc inside a 2-pixel margin. The white dot at y 7–11 and the rounded bar at y
    // 13–25 form the letter.
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 7, 4, 4));
    p.drawRoundedRect(QRectF(14, 13, 4, 12), 1, 1);
    return pixmap;
}

QLabel *MakeIcon(QWidget *parent, const QString &name, const QPixmap &pixmap)
{
    auto *icon = new QLabel(parent);
    icon->setObjectName(name);
    icon->setPixmap(pixmap);
    // The label has a fixed size and starts hidden; the constructor shows only the icon that
    // matches the file type.
    icon->setFixedSize(kIconSize, kIconSize);
    icon->hide();
    return icon;
}

// Makes a named caption label with no buddy widget.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// One 1-pixel line in a colour role of the palette.
QFrame *MakeLine(QWidget *parent, const QString &name, QPalette::ColorRole role)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    // An HLine frame draws its line in WindowText, so copying the role's colour into WindowText is
    // what gives the line that colour.
    palette.setColor(QPalette::WindowText, palette.color(role));
    line->setPalette(palette);
    return line;
}

// An etched rule: a shadow-coloured line with a highlight-coloured one just
// below, as a sunken frame line draws it.
QLayout *MakeRule(QWidget *parent, const QString &shadowName, const QString &highlightName)
{
    auto *rule = new QVBoxLayout;
    // Zero spacing puts the highlight line directly under the shadow line.
    rule->setSpacing(0);
    rule->addWidget(MakeLine(parent, shadowName, QPalette::Dark));
    rule->addWidget(MakeLine(parent, highlightName, QPalette::Light));
    return rule;
}

} // namespace

InfoForm::InfoForm(const DocumentInfo &info, QWidget *parent) : QDialog(parent)
{
    setWindowIcon(QIcon(WindowIcon()));

    // The three icons share one place; exactly one is shown.
    auto *txt = MakeIcon(this, QStringLiteral("Txt"), TextIcon());
    auto *html = MakeIcon(this, QStringLiteral("Html"), HtmlIcon());
    auto *unknown = MakeIcon(this, QStringLiteral("Unknow"), UnknownIcon());
    auto *icons = new QGridLayout;
    // No margins, so the icon lines up with the top of the name. The stretch in row 1 keeps the
    // icon at the top when the name column is taller.
    icons->setContentsMargins(0, 0, 0, 0);
    icons->addWidget(txt, 0, 0);
    icons->addWidget(html, 0, 0);
    icons->addWidget(unknown, 0, 0);
    icons->setRowStretch(1, 1);

    auto *fileName = MakeLabel(this, QStringLiteral("FileName"), QStringLiteral("Имя файла"));
    QFont bold = fileName->font();
    bold.setBold(true);
    fileName->setFont(bold);
    // Plain text, so a file name containing markup characters is shown as written.
    fileName->setTextFormat(Qt::PlainText);
    auto *fileType = MakeLabel(this, QStringLiteral("FileType"), QStringLiteral("Тип файла"));

    auto *names = new QVBoxLayout;
    names->addWidget(fileName);
    names->addWidget(MakeLine(this, QStringLiteral("Line1"), QPalette::Dark));
    names->addWidget(fileType);

    auto *head = new QHBoxLayout;
    head->addLayout(icons);
    head->addSpacing(8);
    head->addLayout(names, 1);

    auto *chrS = MakeLabel(this, QStringLiteral("ChrS"), QStringLiteral("0"));
    auto *wordS = MakeLabel(this, QStringLiteral("WordS"), QStringLiteral("0"));
    auto *counts = new QGridLayout;
    counts->addWidget(MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Количество символов:")), 0, 0);
    counts->addWidget(chrS, 0, 1);
    counts->addWidget(MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("Количество слов:")), 1, 0);
    counts->addWidget(wordS, 1, 1);
    // Column 1 takes the spare width, which keeps the numbers next to their captions.
    counts->setColumnStretch(1, 1);

    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("Command1"));
    close->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(MakeRule(this, QStringLiteral("Line2"), QStringLiteral("Line3")));
    layout->addLayout(counts);
    layout->addLayout(MakeRule(this, QStringLiteral("Line4"), QStringLiteral("Line5")));
    layout->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The width of 26 characters of the bold name keeps the dialog steady
    // whatever the name is.
    fileName->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QString(26, QLatin1Char('W'))) * 3 / 4);

    fileName->setText(info.shownName);
    fileType->setText(FileTypeText(info.type));
    // The character count is formatted here, while the word count arrives already as text.
    chrS->setText(QString::number(info.characterCount));
    wordS->setText(info.wordCountText);
    // Only the icon for info.type is shown; the other two stay hidden as MakeIcon left them.
    switch (info.type) {
    case InfoFileType::TextFile: txt->show(); break;
    case InfoFileType::HtmlFile: html->show(); break;
    case InfoFileType::UnknownFile: unknown->show(); break;
    }

    SetUpDialogFrame(this, QStringLiteral("info_form"), QStringLiteral("Информация о документе"), true);
}
