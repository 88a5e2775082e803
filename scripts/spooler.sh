#!/usr/bin/env bash
# A real print spooler for the end-to-end printing tests: the local CUPS scheduler with one raw
# queue, made the default destination, whose device writes every job it receives into a
# folder. The tests find that folder in MANUAL_TEST_SPOOL and compare the bytes that arrive.
#
# Sourced (by test.sh):  . scripts/spooler.sh; spooler_start; ...; spooler_stop
#   spooler_start exports MANUAL_TEST_SPOOL.
# Run:  scripts/spooler.sh start   prints "export MANUAL_TEST_SPOOL=..." for eval
#       scripts/spooler.sh stop    takes everything away again
#       scripts/spooler.sh status
#
# It installs no package: cups (the scheduler) and cups-client (lp, lpstat, lpadmin) must be
# there. It needs root, for lpadmin and for the backend folder.

SPOOLER_QUEUE="${SPOOLER_QUEUE:-manualtest}"
SPOOLER_SCHEME="manualtest"
SPOOLER_BACKEND_DIR="${SPOOLER_BACKEND_DIR:-/usr/lib/cups/backend}"
# What start changed, so that stop undoes exactly that.
SPOOLER_STATE_DIR="${SPOOLER_STATE_DIR:-/run/manual-test-spooler}"
SPOOLER_CUPSD_PID_FILE="/run/cups/cupsd.pid"

# The backend CUPS runs for each job on the queue. Installed with mode 0700 it runs as root.
# Without arguments it names its device class; with them (job-id user title copies options
# [file]) it copies the job - the named file or its standard input - into the folder of its
# device URI, manualtest:/folder, under a temporary name first, so that a reader sees the
# whole job or nothing.
spooler_backend_script() {
    cat <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct manualtest "Unknown" "Test device writing each job to a file"'
    exit 0
fi
if [ $# -lt 5 ]; then
    echo "Usage: manualtest job-id user title copies options [file]" >&2
    exit 1
fi
folder=${DEVICE_URI#manualtest:}
if [ ! -d "$folder" ]; then
    echo "ERROR: no folder $folder for the jobs" >&2
    exit 1
fi
name=$(printf 'job-%08d' "$1")
incoming="$folder/.incoming-$1"
if [ $# -ge 6 ]; then
    cat -- "$6" >"$incoming" || exit 1
else
    cat >"$incoming" || exit 1
fi
chmod 0644 "$incoming"
mv -f "$incoming" "$folder/$name"
exit 0
BACKEND
}

spooler_say() { echo "spooler: $*" >&2; }

# lpstat -r exits 0 either way; only its text tells.
spooler_scheduler_running() {
    case "$(LC_ALL=C lpstat -r 2>/dev/null)" in
        *"is running"*) return 0 ;;
        *) return 1 ;;
    esac
}

# Whether the process is there and not a zombie waiting for a parent to reap it.
spooler_process_alive() {
    local state
    state="$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2>/dev/null || true)"
    [ -n "$state" ] && [ "$state" != Z ]
}

# Runs lpadmin, showing its complaints only when it fails: it warns on stderr that raw queues
# are deprecated every time one is added.
spooler_lpadmin() {
    local messages
    if ! messages="$(lpadmin "$@" 2>&1)"; then
        spooler_say "lpadmin $* failed: $messages"
        return 1
    fi
}

# Starts cupsd when it is not running and waits until it answers (cupsd returns before that).
spooler_start_scheduler() {
    if spooler_scheduler_running; then
        return 0
    fi
    cupsd || return 1
    echo yes >"$SPOOLER_STATE_DIR/started-cupsd"
    for _ in $(seq 100); do
        spooler_scheduler_running && return 0
        sleep 0.05
    done
    spooler_say "cupsd did not come up"
    return 1
}

spooler_check_tools() {
    local tool
    for tool in cupsd lpstat lpadmin lp; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            spooler_say "$tool is missing: install the Debian packages cups and cups-client"
            return 1
        fi
    done
    if [ "$(id -u)" -ne 0 ]; then
        spooler_say "needs root (lpadmin and $SPOOLER_BACKEND_DIR)"
        return 1
    fi
}

# The server's default destination before start made the queue the default ("" for none).
spooler_current_default() {
    { LC_ALL=C lpstat -d 2>/dev/null || true; } | sed -n 's/^system default destination: //p'
}

spooler_start() {
    spooler_check_tools || return 1
    mkdir -p "$SPOOLER_STATE_DIR" || return 1
    spooler_start_scheduler || return 1
    local folder
    folder="$(mktemp -d /var/tmp/manual-test-spool.XXXXXX)" || return 1
    chmod 0755 "$folder"
    spooler_backend_script >"$SPOOLER_BACKEND_DIR/$SPOOLER_SCHEME" || return 1
    chmod 0700 "$SPOOLER_BACKEND_DIR/$SPOOLER_SCHEME"
    if [ ! -e "$SPOOLER_STATE_DIR/previous-default" ]; then
        spooler_current_default >"$SPOOLER_STATE_DIR/previous-default"
    fi
    # A raw queue passes the job's bytes to the backend untouched.
    spooler_lpadmin -p "$SPOOLER_QUEUE" -E -v "$SPOOLER_SCHEME:$folder" -m raw || return 1
    spooler_lpadmin -d "$SPOOLER_QUEUE" || return 1
    # A folder left by an earlier start that was never stopped.
    local old
    old="$(cat "$SPOOLER_STATE_DIR/folder" 2>/dev/null || true)"
    if [ -n "$old" ] && [ "$old" != "$folder" ]; then
        rm -rf -- "$old"
    fi
    echo "$folder" >"$SPOOLER_STATE_DIR/folder"
    export MANUAL_TEST_SPOOL="$folder"
    spooler_say "queue $SPOOLER_QUEUE (default destination) writes jobs into $folder"
}

# Takes away what start set up: the queue (the previous default destination comes back), the
# backend, the job folder, and cupsd when start was the one that started it.
spooler_stop() {
    [ -d "$SPOOLER_STATE_DIR" ] || return 0
    local previous folder
    previous="$(cat "$SPOOLER_STATE_DIR/previous-default" 2>/dev/null || true)"
    folder="$(cat "$SPOOLER_STATE_DIR/folder" 2>/dev/null || true)"
    if spooler_scheduler_running; then
        spooler_lpadmin -x "$SPOOLER_QUEUE" || true
        if [ -n "$previous" ] && [ "$previous" != "$SPOOLER_QUEUE" ]; then
            spooler_lpadmin -d "$previous" || true
        fi
    fi
    rm -f -- "$SPOOLER_BACKEND_DIR/$SPOOLER_SCHEME"
    if [ -n "$folder" ]; then
        rm -rf -- "$folder"
    fi
    if [ -e "$SPOOLER_STATE_DIR/started-cupsd" ]; then
        spooler_stop_scheduler || return 1
    fi
    rm -rf -- "$SPOOLER_STATE_DIR"
    unset MANUAL_TEST_SPOOL
}

# Stops the cupsd that start began, by the process id it wrote, and waits until it is gone.
spooler_stop_scheduler() {
    local pid
    pid="$(cat "$SPOOLER_CUPSD_PID_FILE" 2>/dev/null || true)"
    # A stale pid file may name some other process by now.
    if [ -z "$pid" ] || [ "$(cat "/proc/$pid/comm" 2>/dev/null || true)" != cupsd ]; then
        return 0
    fi
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 100); do
        spooler_process_alive "$pid" || return 0
        sleep 0.05
    done
    spooler_say "cupsd ($pid) did not stop"
    return 1
}

spooler_status() {
    LC_ALL=C lpstat -r
    LC_ALL=C lpstat -d
    LC_ALL=C lpstat -v "$SPOOLER_QUEUE" 2>&1
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in
        start) spooler_start && echo "export MANUAL_TEST_SPOOL=$MANUAL_TEST_SPOOL" ;;
        stop) spooler_stop ;;
        status) spooler_status ;;
        *)
            echo "usage: $0 start|stop|status" >&2
            exit 2
            ;;
    esac
fi
