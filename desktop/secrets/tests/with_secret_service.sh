#!/usr/bin/env bash
# Runs a command against a Secret Service of its own: a private D-Bus session with gnome-keyring
# (secrets component only) whose login keyring is created on the spot in a throw-away home, so
# the user's own keyring is never touched. (An empty unlock password creates no keyring at all,
# and storing would then wait for a prompt that cannot be shown.) Exits 77 (skipped) when neither can be started here.
set -euo pipefail

for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null; then
    echo "Secret Service tests skipped: $tool is not installed"
    exit 77
  fi
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
unset DISPLAY WAYLAND_DISPLAY

dbus-run-session -- bash -c '
  if ! printf "throwaway" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>"$HOME/keyring.err"; then
    echo "Secret Service tests skipped: gnome-keyring-daemon cannot start: $(cat "$HOME/keyring.err")"
    exit 77
  fi
  export KORVANTA_SECRET_SERVICE=1
  exec "$@"
' bash "$@"
