#include "progress_box.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

constexpr int kSteps = 1000;

QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::Russian).toString(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

ProgressBox::ProgressBox(const QString &text, qint64 total, QWidget *parent)
    : m_dialog(parent), m_text(text), m_total(std::max<qint64>(total, 1))
{
    m_dialog.setObjectName(QStringLiteral("progress"));
    m_dialog.setWindowTitle(QStringLiteral("Kestrova Quillora"));
    m_dialog.setCancelButtonText(QStringLiteral("Отмена"));
    m_dialog.setRange(0, kSteps);
    // Shown by advance(), once the work has taken long enough.
    m_dialog.setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    // The documents take no command while a file is half read or written.
    m_dialog.setWindowModality(Qt::ApplicationModal);
    m_dialog.setValue(0);
    m_clock.start();
}

bool ProgressBox::advance(qint64 done)
{
    if (m_dialog.wasCanceled())
        return false;
    if (!m_dialog.isVisible()) {
        if (m_clock.elapsed() < kShowAfterMs)
            return true;
        m_dialog.show();
    } else if (m_clock.elapsed() - m_lastShownMs < kRedrawEveryMs) {
        // Drawn often enough for the eye and for Отмена; not at every piece.
        return true;
    }
    m_lastShownMs = m_clock.elapsed();
    m_dialog.setLabelText(QStringLiteral("%1\n%2 МБ из %3 МБ").arg(m_text, megabytes(done), megabytes(m_total)));
    m_dialog.setValue(int(std::min<qint64>(kSteps, done * kSteps / m_total)));
    // The bar is drawn and Отмена heard between two pieces of the work.
    QCoreApplication::processEvents();
    return !m_dialog.wasCanceled();
}
