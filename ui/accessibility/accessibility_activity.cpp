#include "accessibility_activity.h"

#include "sci_text_tracker.h"

#include <QAccessible>
#include <QList>

namespace {

class Activity : public QAccessible::ActivationObserver {
public:
    bool active = false;
    QList<SciTextTracker *> trackers;

    void accessibilityActiveChanged(bool on) override
    {
        active = on;
        for (SciTextTracker *tracker : std::as_const(trackers))
            tracker->setActive(on);
    }
};

// Watching from the start, so that no change of state goes unseen; never
// destroyed, as Qt keeps the pointer in its list until exit.
Activity *const g_activity = [] {
    auto *created = new Activity;
    QAccessible::installActivationObserver(created);
    return created;
}();

// Qt's list of observers lives and dies with the application object, and the
// program makes one before its QApplication: each new editor installs the
// observer again (Qt ignores a second installation).
Activity &activity()
{
    QAccessible::installActivationObserver(g_activity);
    return *g_activity;
}

} // namespace

bool AccessibilityActivity::isActive()
{
    return activity().active || QAccessible::isActive();
}

void AccessibilityActivity::follow(SciTextTracker *tracker)
{
    activity().trackers.append(tracker);
}

// Without installing the observer again: called while the editor is being
// destroyed, maybe after the application object.
void AccessibilityActivity::forget(SciTextTracker *tracker)
{
    g_activity->trackers.removeOne(tracker);
}
