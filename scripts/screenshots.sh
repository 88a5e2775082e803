#!/usr/bin/env bash
# Takes the README's pictures from a real terminal: xterm, on a virtual X display, shows the
# viewer on the sample manual (doc/viewer.png) and then its search box with a text typed in
# (doc/search.png). It builds the program if needed (or takes MANUAL_BINARY) and installs nothing: when a tool is
# missing it names the Debian packages that bring it and stops.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$top/doc"

# command:package pairs
needed="Xvfb:xvfb xterm:xterm xdotool:xdotool import:imagemagick cmake:cmake g++:g++"
missing=()
for pair in $needed; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "These Debian packages are needed: ${missing[*]}" >&2
    echo "Install them (as root: apt-get install ${missing[*]}) and run this again." >&2
    exit 1
fi

# MANUAL_BINARY names a program built elsewhere; otherwise build/ is brought up to date.
program="${MANUAL_BINARY:-}"
if [ -z "$program" ]; then
    cmake -S "$top" -B "$top/build" -DBUILD_TESTING=OFF -DMANUAL_BENCHMARKS=OFF >/dev/null
    cmake --build "$top/build" --target manual -j "$(nproc)" >/dev/null
    program="$top/build/manual"
fi

# A display number nobody uses.
display=
for n in $(seq 71 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done

# The PC's sixteen text colours, so that the pictures look as the screen did, in a font that
# has every glyph of code page 437.
palette=(000000 AA0000 00AA00 AA5500 0000AA AA00AA 00AAAA AAAAAA
         555555 FF5555 55FF55 FFFF55 5555FF FF55FF 55FFFF FFFFFF)
resources=()
for i in "${!palette[@]}"; do resources+=(-xrm "XTerm*color$i: #${palette[$i]}"); done

cd "$top/samples"
LANG=C.UTF-8 xterm -tn xterm-256color -geometry 80x25+0+0 -fa "DejaVu Sans Mono" -fs 13 \
    -bw 0 +sb -bg black -fg grey "${resources[@]}" -xrm "XTerm*allowSendEvents: true" \
    -e "$program" &
pids+=($!)

window="$(xdotool search --sync --onlyvisible --class xterm | head -n 1)"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" 20 20

mkdir -p "$out"
sleep 2  # the program starts and draws its first page
import -window "$window" "$out/viewer.png"

xdotool key --window "$window" F3
sleep 1
xdotool type --window "$window" --delay 80 "dice"
sleep 1
import -window "$window" "$out/search.png"

xdotool key --window "$window" Escape
sleep 0.5
xdotool key --window "$window" Escape
echo "wrote $out/viewer.png and $out/search.png"
