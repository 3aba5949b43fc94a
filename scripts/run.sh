#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Without a display the program runs on a
# private virtual display that is served over VNC on the loopback address only.
set -euo pipefail
cd "$(dirname "$0")/.."

headless=false
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || headless=true

if $headless; then
  bash scripts/install-deps.sh xvfb x11vnc
else
  bash scripts/install-deps.sh
fi

build=${BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target ZQVBrantel
program="$build/app/ZQVBrantel"

if ! $headless; then
  exec "$program"
fi

# A free display number and VNC port.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
port=${VNC_PORT:-5900}

state=$(mktemp -d "${TMPDIR:-/tmp}/zqvbrantel-vnc.XXXXXX")
chmod 700 "$state"
cleanup() {
  kill "${vnc_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# A one-time password kept in a file only the user can read.
password=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 8)
x11vnc -storepasswd "$password" "$state/passwd" >/dev/null 2>&1
unset password

x11vnc -display ":$display" -localhost -rfbport "$port" -rfbauth "$state/passwd" -forever -shared -quiet \
  -o "$state/x11vnc.log" >/dev/null 2>&1 &
vnc_pid=$!

cat <<MSG
ZQV Brantel runs on a private display, served over VNC on 127.0.0.1:$port only.
Connect from this machine:      vncviewer -passwd $state/passwd 127.0.0.1:$port
From another machine, tunnel:   ssh -L $port:127.0.0.1:$port $(hostname)   then connect to localhost:$port
The session ends when the program's main window is closed (or with Ctrl+C here).
MSG

DISPLAY=":$display" "$program"
