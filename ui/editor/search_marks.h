#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

class SciEditor;

// The matches of a search in sight marked in one editor, while the find
// window is open: drawn again soon after the text changes or the view
// scrolls, so that only the stretch in sight is ever searched.
class SearchMarks : public QObject {
    Q_OBJECT

public:
    // The matches between two byte positions, as byte ranges.
    using Finder = std::function<QList<std::pair<qint64, qint64>>(qint64 from, qint64 to)>;

    explicit SearchMarks(SciEditor &editor);

    // The matches that finder gives are marked now, and again after each
    // edit or scroll until clear().
    void show(Finder finder);
    // No marks, and none drawn again.
    void clear();
    bool isShown() const { return bool(m_finder); }

    // How long an edit or a scroll waits before the marks are drawn again,
    // so that a burst of them searches once.
    static constexpr int kRefreshDelayMs = 40;

private:
    void refresh();

    SciEditor &m_editor;
    Finder m_finder;
    QTimer m_refresh;
};
