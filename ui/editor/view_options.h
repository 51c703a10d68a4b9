#pragma once

#include "view_settings.h"

#include <QObject>

class SciEditor;

// How every document window shows its text: line numbers, word wrap and
// zoom, one choice for the whole program, kept in view.ini beside the
// settings files. Each editor attached takes the choice at once and every
// change after; a zoom made in one editor by the widget itself (Ctrl with
// the mouse wheel) becomes the program's, so that all windows and the file
// agree.
class ViewOptions : public QObject {
    Q_OBJECT

public:
    // settingsDirectory: where view.ini lives; read now.
    explicit ViewOptions(const QString &settingsDirectory, QObject *parent = nullptr);

    const ViewSettings &settings() const { return m_settings; }

    void setLineNumbers(bool shown);
    void setWrap(bool wrap);
    // Clamped to Scintilla's bounds.
    void setZoom(int zoom);
    void zoomIn() { setZoom(m_settings.zoom + 1); }
    void zoomOut() { setZoom(m_settings.zoom - 1); }
    void resetZoom() { setZoom(0); }

    // The editor shows the text as chosen, now and after every change, for
    // as long as it lives.
    void attach(SciEditor *editor);

    // What the status bar says when view.ini cannot be written.
    static QString writeFailureText(const QString &error);

Q_SIGNALS:
    void changed();
    // A failure to write view.ini, to tell without taking the keyboard.
    void notice(const QString &text);

private:
    void change(const ViewSettings &settings);
    static void apply(SciEditor *editor, const ViewSettings &settings);

    QString m_settingsDirectory;
    ViewSettings m_settings;
};
