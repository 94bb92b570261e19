#!/bin/sh
# Every value of --seconds that is no run of whole frames stops the host with
# status 2 and a message naming the option; nothing is played, so the data
# folder is never made.
host=$1 data=$2 assets=$3
rm -rf "$data"
for v in nan -nan NaN inf -inf infinity 1e300 1e8 35791395 0x10 ' 1' '1 ' '' -1 -0.5 ten 1e; do
  out=$("$host" --assets "$assets" --data "$data" --seconds "$v" 2>&1)
  status=$?
  if [ "$status" -ne 2 ]; then echo "status $status for '$v': $out"; exit 1; fi
  case $out in *--seconds*) ;; *) echo "no message for '$v': $out"; exit 1 ;; esac
  if [ -e "$data" ]; then echo "'$v' made the data folder"; exit 1; fi
done
# A value that fits runs.
"$host" --assets "$assets" --data "$data" --seconds 0.5 >/dev/null 2>&1 || { echo "0.5 did not run"; exit 1; }
rm -rf "$data"
echo "every value refused"
