#!/bin/sh
# Plays the host on a new data folder and passes only when it ended with status
# 0 and printed a line that matches PATTERN (a grep -E pattern): a crash, a
# sanitizer report or a failed save after the last expected line fails.
# usage: played.sh HOST DATA PATTERN [HOST OPTIONS...]
host=$1 data=$2 pattern=$3
shift 3
rm -rf "$data"
out=$("$host" --data "$data" "$@" 2>&1)
status=$?
printf '%s\n' "$out"
[ "$status" -eq 0 ] || { echo "the host ended with status $status"; exit 1; }
printf '%s\n' "$out" | grep -Eq -- "$pattern" || { echo "no line matches: $pattern"; exit 1; }
echo "played through"
