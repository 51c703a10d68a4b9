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

bool ProgressBox::due()
{
    if (!m_dialog.isVisible()) {
        if (m_clock.elapsed() < kShowAfterMs)
            return false;
        m_dialog.show();
    } else if (m_clock.elapsed() - m_lastShownMs < kRedrawEveryMs) {
        // Drawn often enough for the eye and for Отмена; not at every piece.
        return false;
    }
    m_lastShownMs = m_clock.elapsed();
    return true;
}

bool ProgressBox::show(const QString &line, int value)
{
    m_dialog.setLabelText(m_text + QLatin1Char('\n') + line);
    m_dialog.setValue(value);
    // The bar is drawn and Отмена heard between two pieces of the work.
    QCoreApplication::processEvents();
    return !m_dialog.wasCanceled();
}

bool ProgressBox::advance(qint64 done)
{
    if (m_dialog.wasCanceled())
        return false;
    if (!due())
        return true;
    return show(QStringLiteral("%1 МБ из %2 МБ").arg(megabytes(done), megabytes(m_total)),
                int(std::min<qint64>(kSteps, done * kSteps / m_total)));
}

bool ProgressBox::advancePages(int done, int total)
{
    if (m_dialog.wasCanceled())
        return false;
    if (!due())
        return true;
    if (total <= 0)
        return show(QStringLiteral("Размечено страниц: %1").arg(done), 0);
    return show(QStringLiteral("Страница %1 из %2").arg(done).arg(total),
                int(std::min<qint64>(kSteps, qint64(done) * kSteps / total)));
}
