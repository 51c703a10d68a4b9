#!/usr/bin/env bash
# A screen reader's view of the editor, over the real AT-SPI bus: starts a
# D-Bus session with the accessibility bus, an Xvfb display, and the built
# editor in a temporary copy of its folder whose preferences open a new text
# window at start; read_document.py starts the editor, finds the document
# window on the bus, reads its caption and text, types into it and reads again.
#
#   tests/atspi/run.sh path/to/kestrova-quillora
#
# Everything it starts is stopped by process id, and the whole run is bounded
# by a minute. Needs at-spi2-core, python3-pyatspi, dbus, xvfb and xdotool
# (scripts/setup installs them).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Inside the D-Bus session: the buses, the display, the editor, the reader.
if [[ "${1:-}" == --inside ]]; then
    work="$2"
    pids=()
    stop() {
        local pid
        for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
            pid="${pids[i]}"
            kill "$pid" 2>/dev/null || true
        done
        for pid in "${pids[@]}"; do
            wait "$pid" 2>/dev/null || true
        done
    }
    trap stop EXIT

    # The accessibility bus puts its socket in the runtime folder: a private
    # one, so that runs side by side, or the user's own desktop, never meet.
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
    pids+=($!)

    # Xvfb picks a free display and writes its number once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for ((i = 0; i < 100; i++)); do
        [[ -s "$work/display" ]] && break
        sleep 0.1
    done
    if [[ ! -s "$work/display" ]]; then
        echo "Xvfb did not start:"
        cat "$work/xvfb.log"
        exit 1
    fi
    export DISPLAY=":$(head -n1 "$work/display")"

    # The reader starts the editor itself, once it listens.
    status=0
    /usr/bin/python3 "$here/read_document.py" "$work/kestrova-quillora" "$work/program.log" || status=$?
    if ((status != 0)); then
        echo "--- the editor's output:"
        cat "$work/program.log"
    fi
    exit "$status"
fi

program="${1:?usage: run.sh path/to/kestrova-quillora}"
missing=()
for tool in dbus-run-session Xvfb xdotool timeout /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})) || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "missing: ${missing[*]} (or the python3 module pyatspi); scripts/setup installs them"
    exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/"
[[ -f "$(dirname "$program")/font.ini" ]] && cp "$(dirname "$program")/font.ini" "$work/"
printf '10' >"$work/prefences.ini"

status=0
timeout --kill-after=5 60 dbus-run-session -- bash "${BASH_SOURCE[0]}" --inside "$work" || status=$?
if ((status == 124)); then
    echo "the run took longer than a minute"
fi
exit "$status"
