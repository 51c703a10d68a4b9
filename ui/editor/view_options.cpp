/*
 * Holds one ViewSettings for the whole program, read from the settings directory at construction.
 * Each setter copies the current settings, changes one field and passes the copy to change().
 * change() drops no-ops, writes the file, reports a failed write through notice() and emits
 * changed(). attach() applies the settings to an editor now and on every changed(), and feeds the
 * editor's own zoom changes back into setZoom().
 */
#include "view_options.h"

#include "sci_editor.h"

#include <algorithm>

ViewOptions::ViewOptions(const QString &settingsDirectory, QObject *parent)
    : QObject(parent), m_settingsDirectory(settingsDirectory), m_settings(ReadViewSettings(settingsDirectory))
{
}

QString ViewOptions::writeFailureText(const QString &error)
{
    QString shown = QStringLiteral("Вид документов не сохранен до следующего запуска: %1").arg(error);
    shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return shown;
}

void ViewOptions::setLineNumbers(bool shown)
{
    ViewSettings next = m_settings;
    next.lineNumbers = shown;
    change(next);
}

void ViewOptions::setWrap(bool wrap)
{
    ViewSettings next = m_settings;
    next.wrap = wrap;
    change(next);
}

void ViewOptions::setZoom(int zoom)
{
    ViewSettings next = m_settings;
    // Past a bound, zoomIn or zoomOut clamps back to the current value, so change() sees no
    // difference and does nothing.
    next.zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    change(next);
}

void ViewOptions::change(const ViewSettings &settings)
{
    // This check ends the round trip: applying a zoom makes editors report it back through
    // setZoom, and an equal value stops here.
    if (settings == m_settings)
        return;
    m_settings = settings;
    // m_settings is already updated, so a failed write still changes every window for this run.
    const QString error = WriteViewSettings(m_settingsDirectory, m_settings);
    if (!error.isEmpty())
        Q_EMIT notice(writeFailureText(error));
    Q_EMIT changed();
}

void ViewOptions::attach(SciEditor *editor)
{
    apply(editor, m_settings);
    // The editor is the context object, so the connection goes when the editor is destroyed.
    connect(this, &ViewOptions::changed, editor, [this, editor] { apply(editor, m_settings); });
    // The widget's own zoom: the program's from now on. Setting the others
    // to it brings each back here with the zoom the program has already.
    connect(editor, &SciEditor::zoomChanged, this, &ViewOptions::setZoom);
}

void ViewOptions::apply(SciEditor *editor, const ViewSettings &settings)
{
    editor->setLineNumbersShown(settings.lineNumbers);
    // Wrap and zoom are set only when they differ, so the editor whose zoom began the change has
    // nothing set back on it.
    if (editor->wordWrap() != settings.wrap)
        editor->setWordWrap(settings.wrap);
    if (editor->zoomLevel() != settings.zoom)
        editor->setZoomLevel(settings.zoom);
}
