#!/usr/bin/python3
"""Reads the editor's new text window over the AT-SPI bus, as a screen reader
does: starts the program, finds it and its document window, reads the caption,
the text, the caret and the character count, writes known Cyrillic and Latin
text with a line break and a character outside the BMP, types keys with
xdotool, and checks what it reads and hears after each step.

    read_document.py PROGRAM LOG

Offsets are UTF-16 units, as Qt's text interface counts them (CR LF is two,
an emoji two). Run by run.sh inside its D-Bus session and display; every wait
is bounded, and the program is stopped at the end.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

CAPTION = "Текстовой документ 1"
# What the reader writes; the editor keeps line ends as CR LF.
WRITTEN = "Съешь же ещё\nthe quick 😀 fox"
EXPECTED = WRITTEN.replace("\n", "\r\n")

# The whole script stays well inside run.sh's minute.
DEADLINE = time.monotonic() + 45
heard = []


def units(text):
    return len(text.encode("utf-16-le")) // 2


def fail(message):
    print("FAIL: " + message, flush=True)
    print("heard: %r" % (heard,), flush=True)
    sys.exit(1)


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe, seconds=10.0):
    """probe() until it returns something true, or fails naming `what`."""
    end = min(time.monotonic() + seconds, DEADLINE)
    last = None
    while True:
        pump()
        try:
            last = probe()
        except Exception as error:  # the bus may not have the object yet
            last = error
        if last and not isinstance(last, Exception):
            return last
        if time.monotonic() > end:
            fail("waiting for %s; last answer: %r" % (what, last))
        time.sleep(0.05)


def descendant(node, wanted, depth=0):
    if wanted(node):
        return node
    if depth > 12:
        return None
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            found = descendant(child, wanted, depth + 1)
            if found is not None:
                return found
    return None


def on_event(event):
    heard.append((event.type, event.detail1, event.detail2, event.any_data))


def heard_change(kind, offset, text):
    return any(e[0] == "object:text-changed:" + kind and e[1] == offset and e[3] == text for e in heard)


def heard_caret(offset):
    return any(e[0] == "object:text-caret-moved" and e[1] == offset for e in heard)


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "40", *names], check=True, timeout=10)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True, timeout=10)


def start_program(path, log):
    """Starts the editor once the listeners are registered: a program learns
    at start-up which events anyone listens to, and later registrations reach
    it only after a round trip of its own."""
    pyatspi.Registry.registerEventListener(on_event, "object:text-changed", "object:text-caret-moved")
    end = time.monotonic() + 0.3
    while time.monotonic() < end:
        pump()
        time.sleep(0.02)
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8")
    return subprocess.Popen([path], env=environment, stdout=log, stderr=subprocess.STDOUT)


def main():
    with open(sys.argv[2], "wb") as log:
        program = start_program(sys.argv[1], log)
        try:
            read(program.pid)
        finally:
            program.terminate()
            try:
                program.wait(timeout=5)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait(timeout=5)


def read(pid):
    def program():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        return None

    app = wait_for("the program on the bus", program, 20)
    if app.name != "kestrova-quillora":
        fail("the program is called %r" % app.name)

    # The document window and its caption.
    window = wait_for(
        "the document window",
        lambda: descendant(app, lambda n: n.getRole() == pyatspi.ROLE_FRAME and n.name == CAPTION),
    )
    box = wait_for("its text box", lambda: descendant(window, lambda n: n.getRole() == pyatspi.ROLE_TEXT))
    if box.name != CAPTION:
        fail("the text box is named %r, not after its window %r" % (box.name, CAPTION))
    states = box.getState()
    for state in (pyatspi.STATE_EDITABLE, pyatspi.STATE_MULTI_LINE, pyatspi.STATE_FOCUSABLE):
        if not states.contains(state):
            fail("the text box is not %s" % state)
    text = box.queryText()
    if text.characterCount != 0 or text.getText(0, -1) != "":
        fail("a new window holds %r" % text.getText(0, -1))

    # Text written through the bus, read back whole and by line.
    box.queryEditableText().insertText(0, WRITTEN, units(WRITTEN))
    wait_for("the written text", lambda: text.getText(0, -1) == EXPECTED)
    if text.characterCount != units(EXPECTED):
        fail("%d characters, not %d" % (text.characterCount, units(EXPECTED)))
    wait_for("the insertion heard", lambda: heard_change("insert", 0, EXPECTED))
    first_line = "Съешь же ещё\r\n"
    line = text.getTextAtOffset(units(first_line) + 4, pyatspi.TEXT_BOUNDARY_LINE_START)
    if tuple(line) != ("the quick 😀 fox", units(first_line), units(EXPECTED)):
        fail("the second line reads %r" % (tuple(line),))
    if text.getText(units("Съешь же ещё\r\nthe quick "), units("Съешь же ещё\r\nthe quick 😀")) != "😀":
        fail("the emoji is not two units where QString has it")

    # The caret, put by the reader, then moved by keys.
    box.queryComponent().grabFocus()
    text.setCaretOffset(3)
    wait_for("the caret at 3", lambda: text.caretOffset == 3)
    heard.clear()
    # A key of the display's own (US) layout: xdotool types other letters by
    # remapping a key for a moment, which the program may read after the
    # mapping is back.
    type_text("x")
    now = "Съеx" + EXPECTED[3:]
    wait_for("the typed letter", lambda: text.getText(0, -1) == now)
    wait_for("the letter heard at 3", lambda: heard_change("insert", 3, "x"))
    wait_for("the caret heard at 4", lambda: heard_caret(4))
    if text.characterCount != units(now) or text.caretOffset != 4:
        fail("after typing: %d characters, caret at %d" % (text.characterCount, text.caretOffset))

    # Enter makes CR LF, Backspace takes both away again.
    key("Return")
    wait_for("the line break", lambda: text.getText(0, -1) == now[:4] + "\r\n" + now[4:])
    wait_for("the line break heard", lambda: heard_change("insert", 4, "\r\n"))
    wait_for("the caret on the new line", lambda: text.caretOffset == 6)
    key("BackSpace")
    wait_for("the line break removed", lambda: text.getText(0, -1) == now)
    wait_for("the removal heard", lambda: heard_change("delete", 4, "\r\n"))

    # A selection made by the reader.
    text.setSelection(0, 3, units("Съеxшь же"))
    wait_for("the selection", lambda: tuple(text.getSelection(0)) == (3, units("Съеxшь же")))
    print("PASS: read %d characters of %r over the AT-SPI bus" % (text.characterCount, CAPTION), flush=True)


if __name__ == "__main__":
    main()
