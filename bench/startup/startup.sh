#!/usr/bin/env bash
# Start-up of quarndesk under Xvfb beside the floor: the time from exec to the first presented
# frame, measured from outside by startup_launch (which spawns the program and waits for its
# "first present" line on standard error, so library loading and linking count too), and a
# second later its resident memory and thread count. The floor, startup_floor, is a bare SDL2
# window with a software frame buffer that presents one filled frame and exits.
#   bench/startup/startup.sh [path/to/quarndesk ...]   default: BUILD/client/quarndesk
# BUILD is the bench build (default build/bench: configure_build build/bench Release
# -DQUARN_BENCH=ON -DQUARN_TESTS=OFF, then build startup_floor startup_launch quarndesk).
# The floor and every program given (say a build before and after a change) alternate RUNS
# times (default 10) under one X server, pinned to cores 2-7, so a busy machine weighs on each
# alike; each gets its min and median and their ratio to the floor's.
# The machine's Vulkan drivers are used as installed; VK_ICD_FILENAMES=/nonexistent in the
# caller's environment measures a machine without any.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
RUNS="${RUNS:-10}"
BUILD="${BUILD:-$ROOT/build/bench}"
LAUNCH="$BUILD/bench/startup/startup_launch"
FLOOR="$BUILD/bench/startup/startup_floor"

# Under Xvfb the script runs itself again with --runs to do the measuring: one line per run,
# the program's index first (0 is the floor).
if [ "${1:-}" = "--runs" ]; then
  shift
  for _ in $(seq 1 "$RUNS"); do
    i=0
    for bin in "$@"; do
      echo "$i $(GFX_DEBUG_STARTUP=1 HOME="$(mktemp -d)" taskset -c 2-7 "$LAUNCH" "$bin")"
      i=$((i + 1))
    done
  done
  exit 0
fi
[ "$#" -gt 0 ] || set -- "$BUILD/client/quarndesk"
set -- "$FLOOR" "$@"
for bin in "$LAUNCH" "$@"; do
  [ -x "$bin" ] || { echo "startup: $bin is missing (build it in $BUILD)" >&2; exit 1; }
done
results="$(xvfb-run -a -s "-screen 0 1280x800x24" bash "${BASH_SOURCE[0]}" --runs "$@")"
stat() {  # lines, column, min|median
  echo "$1" | awk -v c="$2" '{print $c}' | sort -g |
    awk -v w="$3" '{v[NR]=$1} END {print (w == "min") ? v[1] : v[int((NR+1)/2)]}'
}
floor_lines="$(echo "$results" | awk '$1 == 0 {print $2, $3, $4}')"
floor_min="$(stat "$floor_lines" 1 min)"
floor_med="$(stat "$floor_lines" 1 median)"
i=0
for bin in "$@"; do
  mine="$(echo "$results" | awk -v i="$i" '$1 == i {print $2, $3, $4}')"
  echo "== $bin"
  echo "run  first-present-ms  rss-MB  threads"
  echo "$mine" | awk '{printf "%3d  %16s  %6s  %7s\n", NR, $1, $2, $3}'
  min="$(stat "$mine" 1 min)" med="$(stat "$mine" 1 median)"
  echo "first present (ms): min $min median $med" \
    "(floor x$(awk -v a="$min" -v b="$floor_min" 'BEGIN {printf "%.2f", a / b}')" \
    "/ x$(awk -v a="$med" -v b="$floor_med" 'BEGIN {printf "%.2f", a / b}'))"
  [ "$i" -gt 0 ] && echo "resident (MB): min $(stat "$mine" 2 min) median $(stat "$mine" 2 median);" \
    "threads: min $(stat "$mine" 3 min) median $(stat "$mine" 3 median)"
  i=$((i + 1))
done
