#!/usr/bin/env bash
# Runs a command on a private X display (Xvfb through xvfb-run), in a throw-away home so that
# WebKit's caches and the program's data never land in the user's. Exits 77 (skipped) where
# xvfb-run is missing. The screen is 1600x1000 unless KORVANTA_TEST_SCREEN names another
# (WIDTHxHEIGHTxDEPTH, e.g. 1366x768x24).
set -euo pipefail
if ! command -v xvfb-run >/dev/null; then
  echo "window tests skipped: xvfb-run is not installed"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config"
export XDG_RUNTIME_DIR="$home/run"
unset WAYLAND_DISPLAY
# The window tests read the page in German, the language it opens in where the system names none
# of its four; a user's own language (or none at all, which WebKit takes for English) would change
# its texts.
export LANG=C.UTF-8 LANGUAGE=de
unset LC_ALL LC_MESSAGES
# No GPU here: software rendering keeps WebKit from probing for one.
export LIBGL_ALWAYS_SOFTWARE=1 WEBKIT_DISABLE_DMABUF_RENDERER=1
exec xvfb-run -a -s "-screen 0 ${KORVANTA_TEST_SCREEN:-1600x1000x24} -nolisten tcp" "$@"
