#!/usr/bin/env bash
# Runs the installed program as a user would, on a virtual display:
# - started with a document named on its command line, it opens that file
#   (typing and Ctrl+S then change the very file);
# - it keeps its settings in the user's configuration folder under a fresh
#   HOME, starting from the installed defaults, and Apply in the options
#   dialog writes there, never into the installed tree.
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
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$work"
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
fail() { echo "installed_program: FAIL: $*" >&2; exit 1; }

# The id of the program's window with exactly that title (xdotool's own
# pattern match does not handle Cyrillic titles), or nothing.
named() {
    for id in $(xdotool search --pid "$1" --name '' 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$2" ] && { echo "$id"; return 0; }
    done
    return 1
}
# Waits (at most 15 s) for the program's main window; prints its id.
window_of() {
    for _ in $(seq 150); do
        named "$1" "Kestrova Quillora" && return 0
        sleep 0.1
    done
    return 1
}
# Waits (at most 10 s) until the test in $1 holds.
wait_for() {
    for _ in $(seq 100); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

# 1. A document named on the command line, a Cyrillic name with a space.
doc="$work/Мой документ.txt"
printf 'abc\r\n' >"$doc"
"$exe" "$doc" >"$work/run1.log" 2>&1 &
pid=$!
echo "$pid" >>"$work/pids"
win="$(window_of "$pid")" || fail "the main window did not appear"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5
xdotool key --window "$win" ctrl+End
xdotool type --window "$win" Z
xdotool key --window "$win" ctrl+s
wait_for '[ "$(od -An -c "$doc" | tr -s " ")" = " a b c \r \n Z \r \n" ]' \
    || fail "the file named on the command line was not the one saved: $(od -An -c "$doc")"
kill -9 "$pid"; wait "$pid" 2>/dev/null

# 2. Settings: seeded from the installed defaults, rewritten by Apply.
[ -f "$config/prefences.ini" ] && [ -f "$config/font.ini" ] \
    || fail "the settings were not seeded into $config"
cmp -s "$config/font.ini" "$(dirname "$exe")/../share/kestrova-quillora/font.ini" \
    || fail "font.ini in $config is not the installed default"
before="$(stat -c %i "$config/prefences.ini") $(stat -c %i "$config/font.ini")"
"$exe" >"$work/run2.log" 2>&1 &
pid=$!
echo "$pid" >>"$work/pids"
win="$(window_of "$pid")" || fail "the main window did not appear the second time"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5
xdotool key --window "$win" F8
wait_for 'named "$pid" "Параметры" >/dev/null' || fail "the options dialog did not open"
options="$(named "$pid" "Параметры")"
# Apply replaces each file through a new one: both change inode.
written() {
    [ "$(stat -c %i "$config/prefences.ini")" != "${before%% *}" ] && [ "$(stat -c %i "$config/font.ini")" != "${before##* }" ]
}
# Enter presses Apply, the default button; pressed again while the dialog
# may not have the keyboard yet.
for _ in 1 2 3 4 5; do
    sleep 1
    xdotool windowfocus "$options" 2>/dev/null
    sleep 0.3
    xdotool key Return 2>/dev/null
    wait_for written && break
done
written || fail "Apply did not write both settings files in $config"
kill -9 "$pid"; wait "$pid" 2>/dev/null
exit 0
STEPS

touch "$work/pids"
timeout 90 xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/steps.sh" "$exe" "$work" "$config"
status=$?
mapfile -t pids <"$work/pids"
[ "$status" -eq 0 ] || fail "the steps on the virtual display failed (status $status)"

# Nothing was written into the installed tree.
stray="$(find "$prefix/bin" -name '*.ini')"
[ -z "$stray" ] || fail "settings were written beside the installed program: $stray"
echo "installed_program: ok"
