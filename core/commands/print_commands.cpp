// The File menu's printing: the part of the main window's logic that finds
// the window to print and words what went wrong; the pages, the printer and
// their dialogs are the toolkit's.

#include "main_logic.h"

#include <QFileInfo>

QString PdfExportPath(const QString &chosen)
{
    if (chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QLatin1String(".pdf");
}

void MainLogic::print()
{
    if (DocumentWindow *window = m_tk.activeDocumentWindow())
        printWindow(window);
}

void MainLogic::printWindow(DocumentWindow *window)
{
    const Toolkit::PrintOutcome outcome = m_tk.printDocument(window);
    if (outcome.status == Toolkit::PrintOutcome::Status::Failed)
        showError(QStringLiteral("Не удалось напечатать документ %1:\r%2").arg(window->caption(), outcome.reason));
}

void MainLogic::printPreview()
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (window && m_tk.previewDocument(window))
        printWindow(window);
}

void MainLogic::exportPdf()
{
    DocumentWindow *window = m_tk.activeDocumentWindow();
    if (!window)
        return;
    static const QList<FileFilter> pdfFilter = ParseFilterString(QStringLiteral("Документы PDF (*.pdf)|*.pdf"));
    const QString chosen = m_tk.saveFileDialog(QStringLiteral("Экспорт в PDF"), pdfFilter, 1).path;
    if (chosen.isEmpty())
        return;
    const QString path = PdfExportPath(chosen);
    // The name was added to, or is a file already: a file the user may not
    // have meant to lose is written over only when the user says so.
    if (QFileInfo::exists(path)) {
        const Toolkit::Answer answer = m_tk.messageBox(QStringLiteral("Файл %1 уже существует.\rЗаменить его?").arg(path),
                                                       kProductName, Toolkit::Icon::None, Toolkit::Buttons::YesNo);
        if (answer != Toolkit::Answer::Yes)
            return;
    }
    // A settings file cannot be named: every name here ends in ".pdf".
    const Toolkit::PrintOutcome outcome = m_tk.exportPdf(window, path);
    if (outcome.status == Toolkit::PrintOutcome::Status::Failed)
        showError(QStringLiteral("Не удалось сохранить файл %1:\r%2").arg(path, outcome.reason));
}
