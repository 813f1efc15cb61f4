#!/usr/bin/env bash
# Start-up of quarndesk under Xvfb beside the floor: the time from exec to the first presented
# frame, measured from outside by startup_launch (which spawns the program and waits for its
# "first present" line on standard error, so library loading and linking count too), and a
# second later its resident memory and thread count. The floor, startup_floor, is a bare SDL2
# window with a software frame buffer that presents one filled frame and exits.
#   bench/startup/startup.sh [path/to/quarndesk ...]   default: BUILD/client/quarndesk
# BUILD is the bench build (default build/bench: configure_build build/bench Release
# -DQUARN_BENCH=ON -DQUARN_TESTS=OFF, then build startup_floor startup_launch quarndesk).
# Fairness: every program (the floor and each one given, say a build before and after a change)
# is launched once untimed first, so the page cache and the font caches are warm for all alike;
# then RUNS rounds (default 15) launch each once, in a new random order every round, each launch
# after a pause of PAUSE seconds (default 1) so that no program starts in the wake of the one
# before it; all under one X server, each launch pinned to the cores CPUS (default 2-7; empty
# leaves them unpinned) and given a new empty HOME. Printed: each launch, then each program's
# min and median and their ratios to the floor's, and the load average before and after.
# The machine's Vulkan drivers are used as installed; VK_ICD_FILENAMES=/nonexistent in the
# caller's environment measures a machine without any.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
RUNS="${RUNS:-15}"
PAUSE="${PAUSE:-1}"
CPUS="${CPUS-2-7}"
BUILD="${BUILD:-$ROOT/build/bench}"
LAUNCH="$BUILD/bench/startup/startup_launch"
FLOOR="$BUILD/bench/startup/startup_floor"

# Under Xvfb the script runs itself again with --runs to do the measuring: one line per timed
# launch, "ROUND SLOT INDEX MS RSS_MB THREADS" (index 0 is the floor, slot the place in the
# round's order).
if [ "${1:-}" = "--runs" ]; then
  shift
  progs=("$@")
  homes="$(mktemp -d)"
  trap 'rm -rf "$homes"' EXIT
  pin=()
  [ -n "$CPUS" ] && pin=(taskset -c "$CPUS")
  launch() {  # index
    local home
    home="$(mktemp -d "$homes/home.XXXXXX")"
    sleep "$PAUSE"
    GFX_DEBUG_STARTUP=1 HOME="$home" "${pin[@]}" "$LAUNCH" "${progs[$1]}"
  }
  for i in $(seq 0 $((${#progs[@]} - 1)) | shuf); do launch "$i" >/dev/null; done
  for round in $(seq 1 "$RUNS"); do
    slot=1
    for i in $(seq 0 $((${#progs[@]} - 1)) | shuf); do
      echo "$round $slot $i $(launch "$i")"
      slot=$((slot + 1))
    done
  done
  exit 0
fi
[ "$#" -gt 0 ] || set -- "$BUILD/client/quarndesk"
set -- "$FLOOR" "$@"
for bin in "$LAUNCH" "$@"; do
  [ -x "$bin" ] || { echo "startup: $bin is missing (build it in $BUILD)" >&2; exit 1; }
done
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
results="$(xvfb-run -a -s "-screen 0 1280x800x24" bash "${BASH_SOURCE[0]}" --runs "$@")"
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"
stat() {  # lines, column, min|median
  echo "$1" | awk -v c="$2" '{print $c}' | sort -g |
    awk -v w="$3" '{v[NR]=$1} END {print (w == "min") ? v[1] : v[int((NR+1)/2)]}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
floor_lines="$(echo "$results" | awk '$3 == 0 {print $4, $5, $6, $1, $2}')"
floor_min="$(stat "$floor_lines" 1 min)"
floor_med="$(stat "$floor_lines" 1 median)"
summary=()
i=0
for bin in "$@"; do
  mine="$(echo "$results" | awk -v i="$i" '$3 == i {print $4, $5, $6, $1, $2}')"
  echo "== $bin"
  echo "round  slot  first-present-ms  rss-MB  threads"
  echo "$mine" | awk '{printf "%5d  %4d  %16s  %6s  %7s\n", $4, $5, $1, $2, $3}'
  min="$(stat "$mine" 1 min)" med="$(stat "$mine" 1 median)"
  line="first present (ms): min $min median $med"
  [ "$i" -gt 0 ] && line="$line (floor x$(ratio "$min" "$floor_min") / x$(ratio "$med" "$floor_med"))"
  echo "$line"
  [ "$i" -gt 0 ] && echo "resident (MB): min $(stat "$mine" 2 min) median $(stat "$mine" 2 median);" \
    "threads: min $(stat "$mine" 3 min) median $(stat "$mine" 3 median)"
  summary+=("$(basename "$bin"): $line")
  i=$((i + 1))
done
echo "== summary: $RUNS rounds, random order, ${PAUSE}s pause, cores ${CPUS:-any}; load average before $load_before, after $load_after"
printf '%s\n' "${summary[@]}"
