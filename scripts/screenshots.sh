#!/usr/bin/env bash
# Takes the README's screenshots from the real program on a private virtual display: the main window
# over a sample folder, and the About window opened with a click on its button.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh xvfb xdotool imagemagick
build=${BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target ZQVBrantel
program=$(realpath "$build/app/ZQVBrantel")
# The main window's title names the version of this build: "ZQV Brantel 1.1".
version=$(sed -n 's/.*ShortVersion\[\] = "\(.*\)";/\1/p' "$build/resources/zqv_version.h")
out="$root/docs/screenshots"
mkdir -p "$out"

work=$(mktemp -d)
cleanup() {
  kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A sample folder to browse.
mkdir -p "$work/samples/letters" "$work/samples/sources"
printf 'Hello\r\n' >"$work/samples/readme.txt"
printf 'program Hello;\r\nbegin\r\nend.\r\n' >"$work/samples/hello.pas"
printf 'int main() { return 0; }\r\n' >"$work/samples/main.cpp"
printf 'x\r\n' >"$work/samples/notes.txt"
printf 'x\r\n' >"$work/samples/defs.h"
printf '@echo off\r\n' >"$work/samples/build.bat"

display=97
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
# The screen and the clicks follow QT_SCALE_FACTOR, so that a scaled window fits and is clicked where it is.
scale=${QT_SCALE_FACTOR:-1}
scaled() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s }'; }
Xvfb ":$display" -screen 0 "$(scaled 800)x$(scaled 600)x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

wait_window() {
  for _ in $(seq 100); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { sleep 0.5; echo "$id"; return; }
    sleep 0.1
  done
  echo "window '$1' did not appear" >&2
  exit 1
}

(cd "$work/samples" && exec "$program") &
app_pid=$!
main=$(wait_window "ZQV Brantel $version")
# Select two files, as a user would, so the selection box shows.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + $(scaled 200))) $((Y + $(scaled 92))) click 1
xdotool keydown ctrl mousemove $((X + $(scaled 200))) $((Y + $(scaled 124))) click 1 keyup ctrl
sleep 0.3
import -window "$main" "$out/main-window.png"

xdotool mousemove $((X + $(scaled 390))) $((Y + $(scaled 245))) click 1
about=$(wait_window "About ZQV Brantel")
import -window "$about" "$out/about-window.png"
# Esc closes it with the OK result; the pointer rests over it, so the key reaches it without a window manager.
xdotool key Escape
echo "Wrote $out/main-window.png and $out/about-window.png"
