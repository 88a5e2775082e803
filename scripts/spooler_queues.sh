# The test spooler's queues of the kinds of printer people have, each with a device that keeps
# what it gets; sourced by spooler.sh. Every queue's jobs arrive in $dir/jobs-<queue> (the raw
# queue's in $dir/jobs):
#   manualtest   raw (-m raw): the job's bytes untouched ("Local Raw Printer")
#   manualtext   text-only ("Generic Text-Only Printer")
#   manualps     PostScript, Letter paper ("Generic PostScript Printer"): PostScript arrives
#   manualpdf    PDF, A4 paper ("Generic PDF Printer"): PDF arrives
#   manualipp    driverless (-m everywhere, "... IPP Everywhere"), A4 paper: a printer that
#                ippeveprinter simulates on a loopback port of the run's own (IPP goes over
#                TCP) keeps each document it is sent there, as <job>-<name>.pdf
# The driverless printer is left out, with a message, where cups-ipp-utils or dbus-daemon is
# missing; the tests then skip it.

SPOOLER_DRIVER_QUEUES="manualtext:drv:///cupsfilters.drv/textonly.ppd:
manualps:drv:///sample.drv/generic.ppd:Letter
manualpdf:lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd:A4"
SPOOLER_DRIVERLESS_QUEUE="manualipp"

# The driver's PPD file, made as the scheduler's own driver helper makes it. The private
# scheduler cannot run that helper for lpadmin -m (it finds no PPD there), so the file is
# given with -P.
spooler_make_ppd() {
    local model="$1" file="$2"
    "$SPOOLER_SYSTEM_SERVERBIN/daemon/cups-driverd" cat "$model" >"$file" 2>/dev/null &&
        [ -s "$file" ]
}

# A queue of a driver whose device is the tests' backend, with its paper size.
spooler_add_driver_queue() {
    local dir="$1" name="$2" model="$3" paper="$4" options=()
    mkdir -p "$dir/jobs-$name" "$dir/ppd" && chmod 0755 "$dir/jobs-$name" || return 1
    if ! spooler_make_ppd "$model" "$dir/ppd/$name.ppd"; then
        spooler_say "no PPD for $model: is cups-filters installed?"
        return 1
    fi
    [ -n "$paper" ] && options=(-o "PageSize=$paper")
    spooler_lpadmin "$dir" -p "$name" -E -v "$SPOOLER_SCHEME:$dir/jobs-$name" \
        -P "$dir/ppd/$name.ppd" "${options[@]}"
}

# A message bus of the run's own: ippeveprinter will not start without DNS-SD, which it reaches
# through the system bus, even when it is told not to advertise (-r off). Nothing registers on
# it; it only has to answer.
spooler_start_bus() {
    local dir="$1"
    mkdir -p "$dir/dbus" || return 1
    cat >"$dir/dbus/system.conf" <<BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/dbus/socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
BUS
    setsid dbus-daemon --config-file="$dir/dbus/system.conf" --nofork --nopidfile \
        </dev/null >>"$dir/log/dbus.out" 2>&1 &
    echo $! >"$dir/dbus.pid"
    for _ in $(seq 200); do
        [ -S "$dir/dbus/socket" ] && return 0
        sleep 0.025
    done
    spooler_say "the message bus did not come up"
    return 1
}

# Starts the simulated printer on the port and waits until it listens there itself. It takes
# PDF alone (-f), so that the scheduler sends it PDF rather than Apple raster.
spooler_run_ippeveprinter() {
    local dir="$1" port="$2" name="$SPOOLER_DRIVERLESS_QUEUE" pid
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/dbus/socket" setsid ippeveprinter -r off -k \
        -f application/pdf -d "$dir/jobs-$name" -n localhost -p "$port" "Manual Test Driverless" \
        </dev/null >>"$dir/log/ippeveprinter.out" 2>&1 &
    pid=$!
    echo "$pid" >"$dir/ippeveprinter.pid"
    for _ in $(seq 200); do
        spooler_listens_on "$pid" "$port" && return 0
        [ -d "/proc/$pid" ] || return 1
        sleep 0.025
    done
    return 1
}

# The simulated driverless printer on a free loopback port, and its queue. Returns 1, having
# said why, when it cannot be had.
spooler_add_driverless_queue() {
    local dir="$1" name="$SPOOLER_DRIVERLESS_QUEUE" port tool
    for tool in ippeveprinter dbus-daemon; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            spooler_say "$tool is missing (cups-ipp-utils, dbus-daemon): no driverless queue"
            return 1
        fi
    done
    if [ ! -x "$SPOOLER_SYSTEM_SERVERBIN/backend/ipp" ]; then
        spooler_say "no ipp backend: no driverless queue"
        return 1
    fi
    ln -s "$SPOOLER_SYSTEM_SERVERBIN/backend/ipp" "$dir/bin/backend/ipp" || return 1
    spooler_start_bus "$dir" || return 1
    mkdir -p "$dir/jobs-$name" && chmod 0755 "$dir/jobs-$name" || return 1
    for _ in 1 2 3 4 5; do
        port="$(spooler_pick_port)" || break
        spooler_run_ippeveprinter "$dir" "$port" && break
        # Someone else took the port between the look and the start.
        spooler_stop_helper "$dir" ippeveprinter.pid
        port=
    done
    if [ -z "$port" ]; then
        spooler_say "ippeveprinter did not come up on a port of its own: no driverless queue"
        tail -n 3 "$dir/log/ippeveprinter.out" "$dir/log/dbus.out" >&2 2>/dev/null || true
        return 1
    fi
    # lpadmin asks the printer for its description to make the queue's PPD.
    spooler_lpadmin "$dir" -p "$name" -E -v "ipp://localhost:$port/ipp/print" -m everywhere &&
        spooler_lpadmin "$dir" -p "$name" -o PageSize=A4
}

spooler_add_queues() {
    local dir="$1" line name model paper
    while IFS= read -r line; do
        name="${line%%:*}"
        paper="${line##*:}"
        model="${line#*:}"
        model="${model%:*}"
        spooler_add_driver_queue "$dir" "$name" "$model" "$paper" || return 1
    done <<<"$SPOOLER_DRIVER_QUEUES"
    spooler_add_driverless_queue "$dir" || true
}

# Ends a helper of the folder by its pid file, only while it is still the one started there.
spooler_stop_helper() {
    local dir="$1" file="$2" pid
    pid="$(cat "$dir/$file" 2>/dev/null)"
    [ -n "$pid" ] || return 0
    if tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF "$dir/"; then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 100); do
            [ -d "/proc/$pid" ] || break
            sleep 0.02
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
    rm -f -- "${dir:?}/$file"
}

spooler_stop_helpers() {
    spooler_stop_helper "$1" ippeveprinter.pid
    spooler_stop_helper "$1" dbus.pid
}
