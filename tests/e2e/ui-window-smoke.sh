#!/usr/bin/env bash
# Starts the test application's real window on the X display given by
# xvfb-run and checks from outside, with screenshots of the whole screen,
# that the window draws (the screen is not blank).
set -euo pipefail
app=${KIV_UI_TESTAPP:?run through ctest}
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache WEBKIT_DISABLE_COMPOSITING_MODE=1 "$app" --desktop &
pid=$!
shot=$home/screen.png
for _ in $(seq 1 100); do
  sleep 0.2
  kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; exit 1; }
  import -window root "$shot" 2>/dev/null || continue
  # The page's heading bar (#2a5db0) is drawn, among many colours.
  colours=$(convert "$shot" -format '%k' info:)
  heading=$(convert "$shot" -fill black +opaque '#2a5db0' -fill white -opaque '#2a5db0' -format '%[fx:mean]' info:)
  if [ "$colours" -gt 20 ] && awk -v h="$heading" 'BEGIN { exit !(h > 0.005) }'; then
    echo "window drawn: $colours colours, heading covers $heading of the screen"
    exit 0
  fi
done
echo "the window was not drawn (colours: ${colours:-?}, heading: ${heading:-?})" >&2
cp "$shot" "${KIV_E2E_OUT:-/tmp}/ui-window-smoke.png" 2>/dev/null || true
exit 1
