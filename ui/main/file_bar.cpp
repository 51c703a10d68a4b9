/*
 * Builds the bar that tells a document window its file was changed or removed by another program:
 * a wrapping label beside two buttons whose clicks are passed on as reloadChosen and keepChosen.
 * The bar starts hidden. showBar picks its text and whether reload is offered, and stores the kind
 * for bar().
 */
#include "file_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QPushButton *barButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // No button takes the focus by click or Tab, so answering the bar leaves the keyboard in the
    // text. With autoDefault off, neither becomes a default button for Enter.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

FileBarWidget::FileBarWidget(QWidget *parent)
    : QWidget(parent), m_text(new QLabel(this)),
      m_reload(barButton(QStringLiteral("Перечитать"), QStringLiteral("fileBarReload"), this)),
      m_keep(barButton(QStringLiteral("Оставить мой текст"), QStringLiteral("fileBarKeep"), this))
{
    setObjectName(QStringLiteral("fileBar"));
    setFocusPolicy(Qt::NoFocus);
    // The colours of the notice band above the text, which it stands beside.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xFF, 0xE0, 0x80));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    m_text->setObjectName(QStringLiteral("fileBarText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFocusPolicy(Qt::NoFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(m_text, 1);
    row->addWidget(m_reload);
    row->addWidget(m_keep);
    connect(m_reload, &QPushButton::clicked, this, &FileBarWidget::reloadChosen);
    connect(m_keep, &QPushButton::clicked, this, &FileBarWidget::keepChosen);
    hide();
}

void FileBarWidget::showBar(FileBar bar)
{
    // The kind is stored before the None check, so bar() reports None once the bar is hidden.
    m_bar = bar;
    if (bar == FileBar::None) {
        hide();
        return;
    }
    const QString text = bar == FileBar::Changed ? QStringLiteral("Файл изменен другой программой.")
                                                 : QStringLiteral("Файл удален или перемещен другой программой.");
    m_text->setText(text);
    // The accessible name follows the text, so a screen reader announces the notice itself.
    setAccessibleName(text);
    // A file that is gone has nothing to read again.
    m_reload->setVisible(bar == FileBar::Changed);
    show();
}
