#!/bin/sh
# The demo played twice, each on a new data folder, with one seed and one start
# time: every state line is the same. A third run with another seed must differ,
# or the seed would not reach what the game draws. The event SDK's counts are
# left out: its worker thread stores events on its own time, not the frames'.
host=$1 data=$2 assets=$3
run() {
  rm -rf "$data"
  "$host" --assets "$assets" --data "$data" --seed "$1" --start-time 2026-12-28T09:00:00Z | grep '^{' |
    sed 's/"analytics":{[^}]*},//' || exit 1
}
first=$(run 7) || { echo "the first run failed"; exit 1; }
second=$(run 7) || { echo "the second run failed"; exit 1; }
other=$(run 8) || { echo "the third run failed"; exit 1; }
rm -rf "$data"
[ "$(printf '%s\n' "$first" | wc -l)" -ge 4 ] || { echo "too few states: $first"; exit 1; }
[ "$first" = "$second" ] || { echo "the runs differ:"; printf '%s\n' "$first" > "$data.1"; printf '%s\n' "$second" > "$data.2"; diff "$data.1" "$data.2"; exit 1; }
strip() { printf '%s\n' "$1" | sed 's/,"run":{[^}]*}//'; }
[ "$(strip "$first")" != "$(strip "$other")" ] || { echo "another seed played the same"; exit 1; }
case $first in *'"run":{"seed":7,"startTime":"2026-12-28T09:00:00.000Z"}'*) ;; *) echo "the first state names no seed"; exit 1 ;; esac
echo "the same states"
