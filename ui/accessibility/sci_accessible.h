#pragma once

// What a screen reader reads of a document: the editing widget's text, caret
// and selection, answered on demand from the widget's own UTF-8 buffer, with
// offsets in UTF-16 units as Qt's text interface counts them (CR LF is two,
// a character outside the BMP two).
//
// QScintilla's own accessible object counts characters from the start of the
// document on every edit and every repaint. Here each editor's offsets come
// from a SciTextTracker (sci_text_tracker.h), whose index is adjusted by the
// size of each edit; the index, and the events a screen reader hears, exist
// only while accessibility is active.

#include <QAccessible>

class SciEditor;

namespace SciAccessible {

// Installs the factory of the editor's accessible object (once) and the
// tracker of this editor's changes.
void attach(SciEditor *editor);

// Where the change events go: QAccessible::updateAccessibility, unless
// replaced. Qt drops every event while no platform bridge is active
// (offscreen, for one), so tests and benchmarks watch them here. Returns the
// sink it replaces.
using EventSink = void (*)(QAccessibleEvent *event);
EventSink setEventSink(EventSink sink);

// Sends the event to the sink.
void sendEvent(QAccessibleEvent *event);

} // namespace SciAccessible
