#!/usr/bin/env bash
# A program started where no window can be opened: a display that does not
# exist, or none named at all. It ends with status 1 and one line on the
# standard error that says why, and writes nothing in its data folder.
#   no-display.sh <program> <name>
set -euo pipefail
program=$1 name=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
free=250
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
failed=0
check() {
  local what=$1 want=$2
  shift 2
  local rc=0
  env -u WAYLAND_DISPLAY -u DISPLAY XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" "$@" "$program" \
    >"$home/out" 2>"$home/err" </dev/null || rc=$?
  local lines
  lines=$(wc -l <"$home/err")
  if [ "$rc" != 1 ] || [ "$lines" != 1 ] || ! grep -q "^$name: $want" "$home/err" || [ -s "$home/out" ] ||
    [ -e "$home/data/$name" ]; then
    echo "$what: status $rc, standard error:" >&2
    cat "$home/err" >&2
    failed=1
  else
    echo "$what: $(cat "$home/err")"
  fi
}
check "a display that does not exist" "cannot open the display (DISPLAY=\":$free\"" DISPLAY=":$free"
check "no display named" "no display to open a window on"
exit "$failed"
