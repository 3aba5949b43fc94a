#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in the folder this script was run from,
# passing its arguments on (ZQVBrantel [--code-pages ANSI/OEM] [FILE|FOLDER]...). Without a display the
# program runs on a private virtual display with a window manager, served over VNC on the loopback
# address only.
#
# A build folder that is configured already is not configured again (the build itself reconfigures
# when a CMakeLists.txt changed), and the build only compiles what changed.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)

headless=false
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || headless=true

if $headless; then
  bash "$source/scripts/install-deps.sh" xvfb x11vnc openbox iproute2
else
  bash "$source/scripts/install-deps.sh"
fi

build=${BUILD_DIR:-$source/build}
case $build in /*) ;; *) build=$source/$build ;; esac
program="$build/app/ZQVBrantel"
[ -x "$program" ] || echo "Building ZQV Brantel for the first time: this takes a few minutes." >&2
# Ninja finds in a fraction of a second that nothing is to be done; make takes seconds.
[ -f "$build/CMakeCache.txt" ] || CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja} cmake -S "$source" -B "$build" >/dev/null
# The build counts its steps as it goes ([12/247] ...).
cmake --build "$build" -j"$(nproc)" --target ZQVBrantel

if ! $headless; then
  exec "$program" "$@"
fi

# A free display number.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done

state=$(mktemp -d "${TMPDIR:-/tmp}/zqvbrantel-vnc.XXXXXX")
chmod 700 "$state"
cleanup() {
  kill "${vnc_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
  rm -rf "$state"
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# Title bars, moving windows and Alt+F4.
DISPLAY=":$display" openbox >"$state/openbox.log" 2>&1 &
wm_pid=$!

# A one-time password kept in a file only the user can read.
password=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 8)
x11vnc -storepasswd "$password" "$state/passwd" >/dev/null 2>&1
unset password

# The addresses on which process $1 listens for TCP connections, one per line.
listening() { ss -H -ltnp 2>/dev/null | awk -v pid="pid=$1," 'index($0, pid) { print $4 }'; }

# Tries the ports from 5900 on (VNC_PORT first when given) until x11vnc listens on one; it is told to
# listen on IPv4 loopback only, and what it really listens on is read back from the system.
address=""
for port in ${VNC_PORT:-} $(seq 5900 5999); do
  # A port some program listens on already, on any address, is not tried.
  [ -z "$(ss -Hltn "sport = :$port")" ] || continue
  x11vnc -display ":$display" -localhost -noipv6 -rfbport "$port" -rfbauth "$state/passwd" -forever \
    -shared -quiet -o "$state/x11vnc.log" >/dev/null 2>&1 &
  vnc_pid=$!
  for _ in $(seq 50); do
    address=$(listening "$vnc_pid")
    [ -n "$address" ] || ! kill -0 "$vnc_pid" 2>/dev/null && break
    sleep 0.1
  done
  [ -n "$address" ] && break
  kill "$vnc_pid" 2>/dev/null || true
  wait "$vnc_pid" 2>/dev/null || true
done
if [ -z "$address" ]; then
  echo "The VNC server could not listen on any port from 5900 to 5999; see $state/x11vnc.log" >&2
  exit 1
fi
if [ "$address" != "127.0.0.1:${address##*:}" ]; then
  echo "The VNC server listens on $(echo "$address" | tr '\n' ' ')rather than on 127.0.0.1 only; stopped." >&2
  exit 1
fi
port=${address##*:}

cat <<MSG
ZQV Brantel runs on a private display, served over VNC on $address only.
Connect from this machine:      vncviewer -passwd $state/passwd $address
From another machine, tunnel:   ssh -L $port:$address $(hostname)   then connect to localhost:$port
The session ends when the program's main window is closed (or with Ctrl+C here).
MSG

DISPLAY=":$display" "$program" "$@"
