#!/usr/bin/env bash
# A print spooler of the tests' own, for the end-to-end printing tests: a private CUPS scheduler
# whose configuration, spool, cache, state, logs and socket are all in one temporary folder. It
# listens on that socket alone and has a queue of each kind of printer people have (raw,
# text-only, PostScript, PDF, driverless: spooler_queues.sh), whose devices keep every job they
# receive in a folder, where the tests compare what arrives. The machine's own scheduler, its
# queues, its default destination and /etc/cups are never used or changed, and runs at the same
# time each have their own.
#
# Sourced (by test.sh):  . scripts/spooler.sh; spooler_start $$; ...; spooler_stop
#   spooler_start exports
#     MANUAL_TEST_SPOOL     the folder the raw queue's jobs arrive in
#     MANUAL_TEST_QUEUE     the raw queue's name
#     MANUAL_TEST_SPOOLER   the scheduler's folder, which spooler_stop takes away; the other
#                           queues' jobs arrive in its jobs-<queue> folders
#     CUPS_SERVER           the scheduler's socket, and CUPS_SERVERROOT and CUPS_STATEDIR its
#                           folders: every CUPS client of the run (lp, lpstat) reaches this
#                           scheduler alone and reads none of the machine's client settings
#   Given a process id, spooler_start also takes everything away once that process has ended,
#   however it ended: a run killed with SIGKILL leaves no scheduler and no folder behind.
# Run:  eval "$(scripts/spooler.sh start)"   starts one and prints the exports
#       scripts/spooler.sh status            the scheduler and its queue
#       scripts/spooler.sh stop [FOLDER]     stops the one of MANUAL_TEST_SPOOLER (or FOLDER)
#
# It installs no package: cups-daemon (cupsd), cups-client (lp, lpstat, lpadmin) and
# cups-filters (the drivers and the text filter) must be there, and cups-ipp-utils and
# dbus-daemon for the driverless printer (spooler_queues.sh). It needs root, so that the
# scheduler runs the backend as root. Its functions are safe to call under set -e, as test.sh
# does.

SPOOLER_QUEUE="manualtest"
SPOOLER_SCHEME="manualtest"
# Debian's ServerBin: the scheduler's helper programs, of which the private one uses its own
# copy of the backend folder and the rest as they are.
SPOOLER_SYSTEM_SERVERBIN="${SPOOLER_SYSTEM_SERVERBIN:-/usr/lib/cups}"
SPOOLER_SCRIPT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
# shellcheck source=scripts/spooler_queues.sh
. "$(dirname "$SPOOLER_SCRIPT")/spooler_queues.sh"

# The backend CUPS runs for each job on the queue; owned by root with mode 0700 it runs as
# root. Without arguments it names its device class; with them (job-id user title copies
# options [file]) it copies the job - the named file or its standard input - into the folder of
# its device URI, manualtest:/folder, under a temporary name first, so that a reader sees the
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

spooler_check_tools() {
    local tool
    for tool in cupsd lpstat lpadmin lp setsid tail; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            spooler_say "$tool is missing: install the Debian packages cups-daemon and cups-client"
            return 1
        fi
    done
    if [ ! -x "$SPOOLER_SYSTEM_SERVERBIN/daemon/cups-exec" ]; then
        spooler_say "no $SPOOLER_SYSTEM_SERVERBIN/daemon/cups-exec: is cups-daemon installed?"
        return 1
    fi
    if [ "$(id -u)" -ne 0 ]; then
        spooler_say "needs root: the scheduler must run the test queue's backend as root"
        return 1
    fi
}

# The scheduler's folder, in the layout spooler_start makes:
#   root/   ServerRoot: cupsd.conf, cups-files.conf and the queue the scheduler writes
#   bin/    ServerBin: the system's helpers, and a backend folder holding only the test backend
#   cache/ state/ spool/ log/   the scheduler's other folders
#   jobs/   where the queue's jobs arrive
#   cups.sock, cupsd.pid, watcher.pid
spooler_make_folder() {
    local dir="$1" entry
    mkdir -p "$dir"/{root,bin/backend,cache,state,spool/tmp,log,jobs} || return 1
    # The filters run as the scheduler's user (lp), which must reach the helpers through here.
    chmod 0755 "$dir" "$dir/jobs"
    for entry in "$SPOOLER_SYSTEM_SERVERBIN"/*; do
        [ "$(basename "$entry")" = backend ] && continue
        ln -s "$entry" "$dir/bin/$(basename "$entry")" || return 1
    done
    spooler_backend_script >"$dir/bin/backend/$SPOOLER_SCHEME" || return 1
    chmod 0700 "$dir/bin/backend/$SPOOLER_SCHEME"
    cat >"$dir/root/cups-files.conf" <<EOF
ServerRoot $dir/root
ServerBin $dir/bin
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/spool/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
SystemGroup root
EOF
}

# cupsd.conf: the socket alone, without browsing, sharing or web pages, and without
# authentication. The scheduler needs no TCP port: lp, lpstat and lpadmin reach it through
# CUPS_SERVER on the socket, and it reaches the driverless printer as a client. Without a port
# of its own it cannot meet another scheduler of the machine or of another run, and no port
# has to be picked and checked. (The simulated driverless printer does need a loopback port of
# its own, IPP being a TCP protocol: spooler_queues.sh picks one.)
spooler_write_cupsd_conf() {
    local dir="$1"
    cat >"$dir/root/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
}

# The kernel's TCP tables, IPv4 and IPv6, as far as the machine has them.
spooler_tcp_tables() {
    local table
    for table in /proc/net/tcp /proc/net/tcp6; do
        [ -r "$table" ] && echo "$table"
    done
}

# Whether any socket, of any state, has the port as its local port.
spooler_port_taken() {
    local tables
    mapfile -t tables < <(spooler_tcp_tables)
    awk -v port="$(printf ':%04X' "$1")" \
        'FNR > 1 && substr($2, length($2) - 4) == port { found = 1 } END { exit !found }' \
        "${tables[@]}"
}

# A port below the kernel's range for outgoing connections that nothing uses at the moment.
spooler_pick_port() {
    local port
    for _ in $(seq 200); do
        port=$((20000 + RANDOM % 12000))
        if ! spooler_port_taken "$port"; then
            echo "$port"
            return 0
        fi
    done
    return 1
}

# Whether the process holds the socket listening on 127.0.0.1:port: another program that took
# the port first would answer there too.
spooler_listens_on() {
    local pid="$1" port="$2" inode fd
    inode="$(awk -v address="$(printf '0100007F:%04X' "$port")" \
        'FNR > 1 && $2 == address && $4 == "0A" { print $10; exit }' /proc/net/tcp)"
    [ -n "$inode" ] || return 1
    for fd in /proc/"$pid"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "socket:[$inode]" ] && return 0
    done
    return 1
}

# The scheduler's answer on its socket. lpstat -r exits 0 either way; only its text tells.
spooler_answers() {
    case "$(CUPS_SERVERROOT="$1/root" CUPS_STATEDIR="$1/state" LC_ALL=C \
        lpstat -h "$1/cups.sock" -r 2>/dev/null)" in
        *"is running"*) return 0 ;;
        *) return 1 ;;
    esac
}

# Whether the process is there, not a zombie, and is the scheduler of this folder.
spooler_is_scheduler_of() {
    local pid="$1" dir="$2" state
    state="$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$pid/status" 2>/dev/null)"
    [ -n "$state" ] && [ "$state" != Z ] &&
        tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF "$dir/root/cupsd.conf"
}

# Starts the scheduler on the folder in a session of its own (a Ctrl+C in the terminal of the
# run does not reach it; spooler_stop or the watcher ends it) and waits until it answers. Its
# process id is the one it writes into its state folder.
spooler_run_scheduler() {
    local dir="$1" pid
    setsid cupsd -f -c "$dir/root/cupsd.conf" -s "$dir/root/cups-files.conf" \
        </dev/null >>"$dir/log/cupsd.out" 2>&1 &
    for _ in $(seq 200); do
        if spooler_answers "$dir"; then
            pid="$(cat "$dir/state/cupsd.pid" 2>/dev/null)"
            if [ -n "$pid" ] && spooler_is_scheduler_of "$pid" "$dir"; then
                echo "$pid" >"$dir/cupsd.pid"
                return 0
            fi
        fi
        sleep 0.025
    done
    spooler_say "the scheduler did not come up:"
    tail -n 5 "$dir/log/error_log" "$dir/log/cupsd.out" >&2 2>/dev/null || true
    # One that came up too late must not stay.
    pid="$(cat "$dir/state/cupsd.pid" 2>/dev/null)"
    [ -n "$pid" ] && echo "$pid" >"$dir/cupsd.pid"
    return 1
}

spooler_stop_scheduler() {
    local dir="$1" pid
    pid="$(cat "$dir/cupsd.pid" 2>/dev/null)"
    [ -n "$pid" ] || return 0
    if spooler_is_scheduler_of "$pid" "$dir"; then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 200); do
            spooler_is_scheduler_of "$pid" "$dir" || break
            sleep 0.025
        done
        if spooler_is_scheduler_of "$pid" "$dir"; then
            spooler_say "the scheduler ($pid) did not stop on SIGTERM; killing it"
            kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    # Reaped here when this shell started it (its status is that of SIGTERM).
    wait "$pid" 2>/dev/null || true
    rm -f -- "$dir/cupsd.pid"
}

spooler_lpadmin() {
    local dir="$1" messages
    shift
    # It warns on stderr that raw queues are deprecated every time one is added: its messages
    # are shown only when it fails.
    if ! messages="$(CUPS_SERVERROOT="$dir/root" CUPS_STATEDIR="$dir/state" \
        lpadmin -h "$dir/cups.sock" "$@" 2>&1)"; then
        spooler_say "lpadmin $* failed: $messages"
        return 1
    fi
}

# Takes the scheduler and its folder away once the process has ended, from a session of its
# own so that whatever ends the process does not end the watcher too.
spooler_watch() {
    local owner="$1" dir="$2"
    # shellcheck disable=SC2016  # the arguments are expanded by the watcher
    setsid bash -c 'tail --pid="$1" -f /dev/null; . "$2"; spooler_stop "$3"' spooler-watch \
        "$owner" "$SPOOLER_SCRIPT" "$dir" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/watcher.pid"
}

spooler_start() {
    local owner="${1:-}" dir
    spooler_check_tools || return 1
    dir="$(mktemp -d -t manual-test-spooler.XXXXXX)" || return 1
    # The socket's path must fit in a socket address, and the device URI takes no blanks.
    if [ ${#dir} -gt 90 ] || [[ "$dir" =~ [[:space:]] ]]; then
        spooler_say "the temporary folder $dir is too long or holds blanks; set TMPDIR"
        rm -rf -- "$dir"
        return 1
    fi
    if ! spooler_make_folder "$dir"; then
        rm -rf -- "$dir"
        return 1
    fi
    [ -n "$owner" ] && spooler_watch "$owner" "$dir"
    spooler_write_cupsd_conf "$dir"
    if ! spooler_run_scheduler "$dir"; then
        spooler_stop "$dir"
        return 1
    fi
    # A raw queue passes the job's bytes to the backend untouched; it is also this scheduler's
    # default destination, though the tests name it.
    if ! spooler_lpadmin "$dir" -p "$SPOOLER_QUEUE" -E -v "$SPOOLER_SCHEME:$dir/jobs" -m raw ||
        ! spooler_lpadmin "$dir" -d "$SPOOLER_QUEUE" || ! spooler_add_queues "$dir"; then
        spooler_stop "$dir"
        return 1
    fi
    export MANUAL_TEST_SPOOLER="$dir"
    export MANUAL_TEST_SPOOL="$dir/jobs"
    export MANUAL_TEST_QUEUE="$SPOOLER_QUEUE"
    export CUPS_SERVER="$dir/cups.sock"
    export CUPS_SERVERROOT="$dir/root"
    export CUPS_STATEDIR="$dir/state"
    spooler_say "a private scheduler on $CUPS_SERVER; queue $SPOOLER_QUEUE writes jobs into" \
        "$MANUAL_TEST_SPOOL, the others into $dir/jobs-<queue>"
}

# Stops the scheduler of the folder (MANUAL_TEST_SPOOLER's by default) and removes the folder
# with everything in it; only a folder that spooler_start made is touched.
spooler_stop() {
    local dir="${1:-${MANUAL_TEST_SPOOLER:-}}" watcher
    [ -n "$dir" ] && [ -d "$dir" ] || return 0
    case "$(basename "$dir")" in
        manual-test-spooler.*) ;;
        *)
            spooler_say "$dir is no test spooler's folder; left alone"
            return 1
            ;;
    esac
    [ -f "$dir/root/cups-files.conf" ] || { spooler_say "$dir: no scheduler set up there"; return 1; }
    watcher="$(cat "$dir/watcher.pid" 2>/dev/null)"
    # The watcher is a session leader: its whole group (the shell and its tail) goes.
    if [ -n "$watcher" ] && [ "$watcher" != "$$" ]; then
        kill -TERM -- "-$watcher" 2>/dev/null || true
        wait "$watcher" 2>/dev/null || true
    fi
    spooler_stop_scheduler "$dir"
    spooler_stop_helpers "$dir"
    rm -rf -- "$dir"
    if [ "${MANUAL_TEST_SPOOLER:-}" = "$dir" ]; then
        unset MANUAL_TEST_SPOOLER MANUAL_TEST_SPOOL MANUAL_TEST_QUEUE CUPS_SERVER CUPS_SERVERROOT \
            CUPS_STATEDIR
    fi
}

spooler_status() {
    local dir="${MANUAL_TEST_SPOOLER:-}"
    [ -n "$dir" ] || { spooler_say "MANUAL_TEST_SPOOLER is not set"; return 1; }
    CUPS_SERVERROOT="$dir/root" CUPS_STATEDIR="$dir/state" LC_ALL=C \
        lpstat -h "$dir/cups.sock" -r -d -v
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    case "${1:-}" in
        start)
            spooler_start "" || exit 1
            for name in MANUAL_TEST_SPOOLER MANUAL_TEST_SPOOL MANUAL_TEST_QUEUE CUPS_SERVER \
                CUPS_SERVERROOT CUPS_STATEDIR; do
                printf 'export %s=%q\n' "$name" "${!name}"
            done
            ;;
        stop) spooler_stop "${2:-}" ;;
        status) spooler_status ;;
        *)
            echo "usage: $0 start|status|stop [FOLDER]" >&2
            exit 2
            ;;
    esac
fi
