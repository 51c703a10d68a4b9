# shellcheck shell=bash
# The desktop a screen reader talks to, for a run inside a D-Bus session
# (dbus-run-session): the accessibility bus and an Xvfb display for the xcb
# platform, each known by its process id. Sourced by tests/atspi/run.sh and
# scripts/bench.
#
#   session_start WORK_DIR SCREEN   the bus, then the display (SCREEN as
#                                   1024x768x24); exports XDG_RUNTIME_DIR and
#                                   DISPLAY; returns 1, with Xvfb's output,
#                                   when no display came up
#   session_track PID               one more process for session_stop
#   session_stop                    stops them all, the last started first
#
# The logs stay in WORK_DIR: bus.log, xvfb.log.

session_pids=()

session_track() {
    session_pids+=("$1")
}

session_start() {
    local work="$1" screen="$2" i
    # The accessibility bus puts its socket in the runtime folder: a private
    # one, so that runs side by side, or the user's own desktop, never meet.
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
    session_track $!

    # Xvfb picks a free display and writes its number once it accepts clients.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    session_track $!
    for ((i = 0; i < 100; i++)); do
        [[ -s "$work/display" ]] && break
        sleep 0.1
    done
    if [[ ! -s "$work/display" ]]; then
        echo "Xvfb did not start:"
        cat "$work/xvfb.log"
        return 1
    fi
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
}

session_stop() {
    local i pid
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        kill "${session_pids[i]}" 2>/dev/null || true
    done
    for pid in "${session_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    session_pids=()
}
