#!/usr/bin/env bash
# Starts a program's real window on the X display given by xvfb-run and checks
# from outside, with screenshots of the whole screen, that the window draws:
# the screen holds many colours and one of the page's own colours covers part
# of it (a blank or unpainted web view shows neither).
#   window-smoke.sh <name> <colour>[,<colour>...] <program> [arguments...]
set -euo pipefail
name=$1 colours_wanted=$2
shift 2
home=$(mktemp -d)
# The web view's own processes outlive the program by a moment and may still
# write into its data folder: the folder is removed once they have gone, and
# cleaning up never decides the result.
cleanup() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    rm -rf "$home" 2>/dev/null && return 0
    sleep 0.1
  done
  return 0
}
trap cleanup EXIT
XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache WEBKIT_DISABLE_COMPOSITING_MODE=1 "$@" &
pid=$!
shot=$home/screen.png
best=0
for _ in $(seq 1 150); do
  sleep 0.2
  kill -0 "$pid" 2>/dev/null || { echo "$name: the program ended early" >&2; exit 1; }
  import -window root "$shot" 2>/dev/null || continue
  colours=$(convert "$shot" -format '%k' info:)
  for c in ${colours_wanted//,/ }; do
    share=$(convert "$shot" -fuzz 3% -fill black +opaque "$c" -fill white -opaque "$c" -format '%[fx:mean]' info:)
    best=$share
    if [ "$colours" -gt 20 ] && awk -v h="$share" 'BEGIN { exit !(h > 0.0005) }'; then
      echo "$name: window drawn, $colours colours, $c covers $share of the screen"
      exit 0
    fi
  done
done
echo "$name: the window was not drawn (colours: ${colours:-?}, page colour: $best)" >&2
cp "$shot" "${KIV_E2E_OUT:-/tmp}/$name-window-smoke.png" 2>/dev/null || true
exit 1
