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
    source "$here/session.sh"
    trap session_stop EXIT
    session_start "$work" 1024x768x24 || exit 1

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
