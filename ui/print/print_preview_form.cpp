/*
 * Wraps a QPrintPreviewWidget that draws on the program's printer. Whenever the widget needs pages
 * it emits paintRequested, and paintPages lays them out with PagePrinter using the panel's current
 * options. previewChanged then refreshes the page count. A changed option and an accepted page
 * setup both call updatePreview, so each change goes through that same path. The printer is held
 * by reference and must outlive the dialog.
 */
#include "print_preview_form.h"

#include "page_printer.h"
#include "print_options_panel.h"
#include "print_runner.h"
#include "progress_box.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

PrintPreviewForm::PrintPreviewForm(QPrinter &printer, const PrintSource &source, const PrintOptions &options,
                                   QWidget *parent)
    : QDialog(parent), m_source(source), m_printer(printer)
{
    setObjectName(QStringLiteral("printPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр: %1").arg(source.caption));
    m_pages = new QPrintPreviewWidget(&m_printer, this);
    m_pages->setObjectName(QStringLiteral("printPreviewPages"));
    m_panel = new PrintOptionsPanel(options, source.kind == DocumentKind::Html, this);
    m_pageNumber = new QLabel(this);
    m_pageNumber->setObjectName(QStringLiteral("printPreviewPageNumber"));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("printPreviewBar"));
    // Adds a toolbar action with its shortcut and connects triggered to slot, which may be a
    // member function pointer or a lambda.
    const auto item = [this, bar](const char *name, const QString &text, const QKeySequence &key, auto slot) {
        QAction *action = bar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // Adds a checkable action to an exclusive QActionGroup, so only one view mode and one
    // orientation show as checked.
    const auto check = [bar](QActionGroup *group, const char *name, const QString &text, bool on) {
        QAction *action = bar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        action->setChecked(on);
        group->addAction(action);
        return action;
    };
    // Only this path sets m_printChosen; closing the dialog any other way leaves it false.
    item("previewPrint", QStringLiteral("&Печать..."), QKeySequence(Qt::CTRL | Qt::Key_P), [this] {
        m_printChosen = true;
        accept();
    });
    item("previewPageSetup", QStringLiteral("Пара&метры страницы..."), {}, &PrintPreviewForm::pageSetup);
    bar->addSeparator();
    item("previewZoomIn", QStringLiteral("&Увеличить"), QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { m_pages->zoomIn(); });
    item("previewZoomOut", QStringLiteral("Уменьши&ть"), QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { m_pages->zoomOut(); });
    item("previewFitWidth", QStringLiteral("По &ширине"), {}, [this] { m_pages->fitToWidth(); });
    item("previewFitPage", QStringLiteral("Страница &целиком"), {}, [this] { m_pages->fitInView(); });
    bar->addSeparator();
    auto *views = new QActionGroup(this);
    connect(check(views, "previewOnePage", QStringLiteral("&Одна страница"), true), &QAction::triggered, m_pages,
            &QPrintPreviewWidget::setSinglePageViewMode);
    connect(check(views, "previewTwoPages", QStringLiteral("&Две страницы"), false), &QAction::triggered, m_pages,
            &QPrintPreviewWidget::setFacingPagesViewMode);
    connect(check(views, "previewAllPages", QStringLiteral("&Все страницы"), false), &QAction::triggered, m_pages,
            &QPrintPreviewWidget::setAllPagesViewMode);
    bar->addSeparator();
    auto *turns = new QActionGroup(this);
    // The orientation actions start from the printer's layout, and the widget's orientation
    // setters change that same printer.
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    connect(check(turns, "previewPortrait", QStringLiteral("&Книжная"), !landscape), &QAction::triggered, m_pages,
            &QPrintPreviewWidget::setPortraitOrientation);
    connect(check(turns, "previewLandscape", QStringLiteral("&Альбомная"), landscape), &QAction::triggered, m_pages,
            &QPrintPreviewWidget::setLandscapeOrientation);

    // The document's own options and the count of pages, on a row of their
    // own under the bar, where a narrow window does not push them out of sight.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(m_panel);
    row->addStretch();
    row->addWidget(m_pageNumber);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addLayout(row);
    layout->addWidget(m_pages, 1);
    // Capped to the screen's available size, so a small screen gets a smaller window than 900 by
    // 700.
    resize(QSize(900, 700).boundedTo(screen()->availableSize()));

    // The widget emits paintRequested on first show and on each updatePreview, so every layout
    // runs in paintPages.
    connect(m_pages, &QPrintPreviewWidget::paintRequested, this, &PrintPreviewForm::paintPages);
    connect(m_pages, &QPrintPreviewWidget::previewChanged, this, &PrintPreviewForm::showPageNumber);
    connect(m_panel, &PrintOptionsPanel::changed, m_pages, &QPrintPreviewWidget::updatePreview);
}

PrintPreviewForm::~PrintPreviewForm() = default;

PrintOptions PrintPreviewForm::options() const
{
    return m_panel->options();
}

void PrintPreviewForm::paintPages(QPrinter *printer)
{
    // options() is read at each paint, so the pages follow whatever the panel shows at that
    // moment; the callback's false return stops the layout.
    ProgressBox progress(LayingOutProgressText(m_source.caption), 0, this);
    m_laidOut = PagePrinter::print(*printer, m_source, options(),
                                   [&progress](int done, int total) { return progress.advancePages(done, total); });
    // Stopped: a preview of some of the pages is not what the user asked
    // for; it closes once the preview widget is done with its request.
    if (m_laidOut.status == PrintResult::Status::Cancelled)
        QTimer::singleShot(0, this, &QDialog::reject);
}

void PrintPreviewForm::showPageNumber()
{
    // pageCount reflects the pages from the last paint.
    m_pageNumber->setText(QStringLiteral("Страниц: %1").arg(m_pages->pageCount()));
}

void PrintPreviewForm::pageSetup()
{
    QPageSetupDialog dialog(&m_printer, this);
    // Only an accepted setup repaints the pages.
    if (dialog.exec() == QDialog::Accepted)
        m_pages->updatePreview();
}
