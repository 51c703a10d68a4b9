#pragma once

class SciTextTracker;

// Whether accessibility is on, and the trackers of the editors' text to tell
// when that changes. Qt's QAccessible::isActive() answers only with a platform
// bridge; QAccessible::setActive (which the bridge calls too) reaches the
// activation observers in every case.
namespace AccessibilityActivity {

bool isActive();
// The tracker hears of each change of state until it is forgotten.
void follow(SciTextTracker *tracker);
void forget(SciTextTracker *tracker);

} // namespace AccessibilityActivity
