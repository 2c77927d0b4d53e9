#!/usr/bin/env bash
# Starts a program's real window on the X display given by xvfb-run and checks
# from outside, with screenshots of the whole screen, that the window draws:
# the screen holds many colours and one of the page's own colours covers part
# of it (a blank or unpainted web view shows neither).
#   window-smoke.sh <name> <colour>[,<colour>...] <program> [arguments...]
# The first screenshot waits for the program's own window: a screenshot tool
# that comes and goes while the program is still connecting is the X server's
# last client, and a server started without -noreset resets when it leaves,
# taking the program's half-made connection with it.
set -euo pipefail
name=$1 colours_wanted=$2
shift 2
home=$(mktemp -d)
output=$home/output.log
pid=
# The web view's own processes outlive the program by a moment and may still
# write into its data folder: the folder is removed once they have gone, and
# cleaning up never decides the result.
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  for _ in $(seq 1 50); do
    rm -rf "$home" 2>/dev/null && return 0
    sleep 0.1
  done
  return 0
}
trap cleanup EXIT

# What the program printed, for a failure's report.
show_output() {
  echo "$name: the program's output:" >&2
  sed 's/^/  /' "$output" >&2
}

# The program is gone: says with which exit status and what it printed.
ended_early() {
  local status=0
  wait "$pid" || status=$?
  pid=
  echo "$name: the program ended early, $1 (exit status $status)" >&2
  show_output
  exit 1
}

XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache WEBKIT_DISABLE_COMPOSITING_MODE=1 "$@" >"$output" 2>&1 &
pid=$!

# Its window on the screen: a mapped window that the program's own process
# owns (GTK names it in _NET_WM_PID). Slow starts (sanitizers, a loaded
# machine) get a minute.
window=
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || ended_early "before its window showed"
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "$name: no window of the program showed" >&2
  show_output
  exit 1
fi

shot=$home/screen.png
best=0
for _ in $(seq 1 150); do
  kill -0 "$pid" 2>/dev/null || ended_early "while its window was drawing"
  if import -window root "$shot" 2>/dev/null; then
    colours=$(convert "$shot" -format '%k' info:)
    for c in ${colours_wanted//,/ }; do
      share=$(convert "$shot" -fuzz 3% -fill black +opaque "$c" -fill white -opaque "$c" -format '%[fx:mean]' info:)
      best=$share
      if [ "$colours" -gt 20 ] && awk -v h="$share" 'BEGIN { exit !(h > 0.0005) }'; then
        echo "$name: window drawn, $colours colours, $c covers $share of the screen"
        exit 0
      fi
    done
  fi
  sleep 0.2
done
echo "$name: the window was not drawn (colours: ${colours:-?}, page colour: $best)" >&2
cp "$shot" "${KIV_E2E_OUT:-/tmp}/$name-window-smoke.png" 2>/dev/null || true
show_output
exit 1
