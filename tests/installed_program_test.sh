#!/usr/bin/env bash
# Runs the installed program as a user would, on a virtual display:
# - started with a document named on its command line, it opens that file
#   (typing and Ctrl+S then change the very file);
# - it keeps its settings in the user's configuration folder under a fresh
#   HOME, starting from the installed defaults, and Apply in the options
#   dialog writes there, never into the installed tree.
#
# Every wait is for something the program shows (its window, a file written,
# a dialog open), bounded by a minute, so a slow first start or a loaded
# machine only makes the run longer. On a failure the test prints the
# program's output and the windows on the display, leaves a screenshot of the
# display in its temporary folder, and keeps that folder.
#
#   tests/installed_program_test.sh BUILD_DIR
set -uo pipefail

build="${1:?usage: installed_program_test.sh BUILD_DIR}"
build="$(cd "$build" && pwd)" || exit 1

fail() {
    echo "installed_program: FAIL: $*" >&2
    exit 1
}
for tool in cmake xvfb-run xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

work="$(mktemp -d)"
pids=()
cleanup() {
    local status=$?
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
    if [ "$status" -eq 0 ]; then
        rm -rf "$work"
    else
        echo "installed_program: the test's files are kept in $work" >&2
    fi
}
trap cleanup EXIT

prefix="$work/prefix"
env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
exe="$prefix/bin/kestrova-quillora"
[ -x "$exe" ] || fail "$exe was not installed"

export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME QT_QPA_PLATFORM
config="$HOME/.config/Kestrova Quillora/kestrova-quillora"

# The steps run inside the virtual display.
cat >"$work/steps.sh" <<'STEPS'
set -uo pipefail
exe="$1" work="$2" config="$3"

# What the display shows: the program's output, every window with its
# process and title, and a screenshot left in the test's folder.
report() {
    local log id
    for log in "$work"/run*.log; do
        [ -f "$log" ] || continue
        echo "--- the program's output ($(basename "$log")):"
        cat "$log"
    done
    echo "--- windows on display $DISPLAY (id, process, title; the visible ones first):"
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null) -- $(xdotool search --name '' 2>/dev/null); do
        [ "$id" = -- ] && { echo "  (all windows:)"; continue; }
        echo "  $id pid=$(xdotool getwindowpid "$id" 2>/dev/null) \"$(xdotool getwindowname "$id" 2>/dev/null)\""
    done
    if command -v xwininfo >/dev/null; then
        echo "--- xwininfo -root -tree:"
        xwininfo -root -tree 2>&1
    fi
    if command -v import >/dev/null && timeout 30 import -window root "$work/screen.png" 2>&1; then
        echo "--- a screenshot of the display: $work/screen.png"
    elif command -v xwd >/dev/null && timeout 30 xwd -root -silent -out "$work/screen.xwd" 2>&1; then
        echo "--- a screenshot of the display: $work/screen.xwd"
    else
        echo "--- no screenshot: ImageMagick's import (package imagemagick) is not installed"
    fi
}
fail() {
    echo "installed_program: FAIL: $*" >&2
    report >&2
    exit 1
}

# Runs the command until it succeeds, for at most a minute.
wait_for() {
    local end=$((SECONDS + 60))
    while ((SECONDS < end)); do
        "$@" && return 0
        sleep 0.2
    done
    "$@"
}

# The id of the program's shown window with exactly that title (xdotool's
# own pattern match does not handle Cyrillic titles), or nothing.
named() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" --name '' 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$2" ] && { echo "$id"; return 0; }
    done
    return 1
}
# Waits for the program's main window to be shown; prints its id.
window_of() {
    wait_for named "$1" "Kestrova Quillora"
}
# Gives the window the keyboard, and waits until the display says it has it.
focused() {
    xdotool windowfocus "$1" 2>/dev/null
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
inode() { stat -c %i "$1" 2>/dev/null; }
changed_inode() { [ "$(inode "$1")" != "$2" ]; }
# Save and closing a window remove its journal of unsaved edits.
no_journal() { ! compgen -G "$config/recovery/*.journal" >/dev/null; }
started() {
    "$exe" "$@" >"$work/run$run.log" 2>&1 &
    pid=$!
    echo "$pid" >>"$work/pids"
}

# 1. A document named on the command line, a Cyrillic name with a space.
run=1
doc="$work/Мой документ.txt"
printf 'abc\r\n' >"$doc"
started "$doc"
win="$(window_of "$pid")" || fail "the main window did not appear"
wait_for focused "$win" || fail "the main window did not get the keyboard"
# Ctrl+S on the unchanged document writes it anew (a new inode): from then on
# the program takes the keys sent to it.
saved_keys=
for _ in $(seq 20); do
    before="$(inode "$doc")"
    xdotool key --window "$win" ctrl+s
    for _ in $(seq 15); do
        changed_inode "$doc" "$before" && { saved_keys=yes; break; }
        sleep 0.2
    done
    [ -n "$saved_keys" ] && break
done
[ -n "$saved_keys" ] || fail "Ctrl+S did not save the document named on the command line"
xdotool key --window "$win" ctrl+End
xdotool type --window "$win" Z
xdotool key --window "$win" ctrl+s
holds_z() { [ "$(od -An -c "$doc" | tr -s " ")" = " a b c \r \n Z \r \n" ]; }
wait_for holds_z || fail "the file named on the command line was not the one saved: $(od -An -c "$doc")"
wait_for no_journal || fail "Save left a journal of unsaved edits: $(ls -l "$config/recovery")"
kill -9 "$pid"; wait "$pid" 2>/dev/null

# 2. Settings: seeded from the installed defaults, rewritten by Apply.
[ -f "$config/prefences.ini" ] && [ -f "$config/font.ini" ] \
    || fail "the settings were not seeded into $config"
cmp -s "$config/font.ini" "$(dirname "$exe")/../share/kestrova-quillora/font.ini" \
    || fail "font.ini in $config is not the installed default"
before="$(inode "$config/prefences.ini") $(inode "$config/font.ini")"
run=2
started
win="$(window_of "$pid")" || fail "the main window did not appear the second time"
wait_for focused "$win" || fail "the main window did not get the keyboard the second time"
# F8 opens the options dialog; pressed again while the program may not take
# keys yet.
options=
for _ in $(seq 20); do
    xdotool key --window "$win" F8
    for _ in $(seq 15); do
        options="$(named "$pid" "Параметры")" && break
        sleep 0.2
    done
    [ -n "$options" ] && break
done
[ -n "$options" ] || fail "the options dialog did not open"
# Apply replaces each file through a new one: both change inode.
written() {
    changed_inode "$config/prefences.ini" "${before%% *}" && changed_inode "$config/font.ini" "${before##* }"
}
# Enter presses Apply, the default button; pressed again while the dialog
# may not have the keyboard yet.
for _ in $(seq 20); do
    wait_for focused "$options"
    xdotool key --window "$options" Return 2>/dev/null
    for _ in $(seq 15); do
        written && break 2
        sleep 0.2
    done
done
written || fail "Apply did not write both settings files in $config"
kill -9 "$pid"; wait "$pid" 2>/dev/null
exit 0
STEPS

touch "$work/pids"
# -noreset: an X server resets whenever its last client leaves (here, between
# the two starts of the program, or when an xdotool query ends before the
# program has connected), and a program that connects while it resets is
# refused ("could not connect to display") and ends at once.
timeout 600 xvfb-run -a -s "-screen 0 1280x800x24 -noreset" bash "$work/steps.sh" "$exe" "$work" "$config"
status=$?
mapfile -t pids <"$work/pids"
[ "$status" -eq 0 ] || fail "the steps on the virtual display failed (status $status)"

# Nothing was written into the installed tree.
stray="$(find "$prefix/bin" -name '*.ini')"
[ -z "$stray" ] || fail "settings were written beside the installed program: $stray"
echo "installed_program: ok"
