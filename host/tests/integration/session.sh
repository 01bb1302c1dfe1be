#!/usr/bin/env bash
# Runs a command inside a private desktop session: Xvfb, a session bus, an unlocked keyring, a
# notification daemon and a tray watcher, with HOME and the XDG folders in a temporary folder.
# Usage: session.sh COMMAND [ARGS...]   (the command's exit status is this script's)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [ -z "${VELMARO_SESSION_INNER:-}" ]; then
  root="$(mktemp -d -t velmaro-session.XXXXXX)"
  export HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_DATA_HOME="$root/home/.local/share"
  export XDG_CACHE_HOME="$root/home/.cache" XDG_RUNTIME_DIR="$root/runtime" VELMARO_SESSION_ROOT="$root"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
  exec 3>"$root/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >"$root/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do [ -s "$root/display" ] && break; sleep 0.05; done
  exec 3>&-
  if [ ! -s "$root/display" ]; then
    echo "session: Xvfb did not start (see $root/xvfb.log)" >&2
    kill "$xvfb" 2>/dev/null || true
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$root/display")"
  # No accessibility bus: nothing here reads it, and its registry outlives the display noisily.
  # WebKit asks for the bus even with NO_AT_BRIDGE set; an address that leads nowhere stops it.
  export NO_AT_BRIDGE=1 AT_SPI_BUS_ADDRESS="unix:path=$root/no-accessibility-bus"
  status=0
  # The bus daemon's own chatter goes to a log; the command's stderr is handed through on fd 4.
  exec 4>&2
  VELMARO_SESSION_INNER=1 dbus-run-session -- "$0" "$@" 2>"$root/bus.log" || status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  if [ -n "${VELMARO_SESSION_KEEP:-}" ]; then
    echo "session: logs kept in $root" >&2
  else
    rm -rf "$root"
  fi
  exit "$status"
fi

exec 2>&4 4>&-
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# The keyring's login collection, unlocked, so nothing ever prompts on the virtual display.
echo -n "velmaro-test" | gnome-keyring-daemon --unlock --components=secrets >"$VELMARO_SESSION_ROOT/keyring.log" 2>&1
timeout 10 gdbus wait --session org.freedesktop.secrets
dunst >"$VELMARO_SESSION_ROOT/dunst.log" 2>&1 &
pids+=($!)
/usr/bin/python3 "$here/tray_watcher.py" >"$VELMARO_SESSION_ROOT/watcher.log" 2>&1 &
pids+=($!)
timeout 10 gdbus wait --session org.freedesktop.Notifications
timeout 10 gdbus wait --session org.kde.StatusNotifierWatcher

status=0
"$@" || status=$?
exit "$status"
