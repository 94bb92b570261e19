#!/bin/sh
# The demo played twice, each on a new data folder, with one seed and one start
# time: every state line is the same, the event SDK's counts included. A third
# run with another seed must differ, or the seed would not reach what the game
# draws. A run whose host does not end with status 0 fails.
host=$1 data=$2 assets=$3
run() {
  rm -rf "$data"
  "$host" --assets "$assets" --data "$data" --seed "$1" --start-time 2026-12-28T09:00:00Z > "$data.out" 2>&1 ||
    { echo "status $?"; cat "$data.out"; return 1; }
  grep '^{' "$data.out"
}
first=$(run 7) || { echo "the first run failed: $first"; exit 1; }
second=$(run 7) || { echo "the second run failed: $second"; exit 1; }
other=$(run 8) || { echo "the third run failed: $other"; exit 1; }
rm -rf "$data" "$data.out"
[ "$(printf '%s\n' "$first" | wc -l)" -ge 4 ] || { echo "too few states: $first"; exit 1; }
[ "$first" = "$second" ] || { echo "the runs differ:"; printf '%s\n' "$first" > "$data.1"; printf '%s\n' "$second" > "$data.2"; diff "$data.1" "$data.2"; exit 1; }
case $first in *'"analytics":{"sdk":true'*) ;; *) echo "the states show no event counts"; exit 1 ;; esac
strip() { printf '%s\n' "$1" | sed 's/,"run":{[^}]*}//'; }
[ "$(strip "$first")" != "$(strip "$other")" ] || { echo "another seed played the same"; exit 1; }
case $first in *'"run":{"seed":7,"startTime":"2026-12-28T09:00:00.000Z"}'*) ;; *) echo "the first state names no seed"; exit 1 ;; esac
echo "the same states"
