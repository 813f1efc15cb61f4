#!/usr/bin/env bash
# Start-up and memory of quarndesk under Xvfb: the time from exec to the first presented frame
# (the program's own "gfx-startup: first present" line, which counts from its start) and, a
# second later, its resident memory and thread count. Runs RUNS times (default 5) and prints
# each run and the min and median.
#   bench/startup/startup.sh [path/to/quarndesk ...]   default: build/release/client/quarndesk
# With several programs (say a build before and after a change) the runs alternate between them
# under one X server, so that a busy machine weighs on each alike; each gets its own summary.
# The CPU renderer is used (VK_ICD_FILENAMES=/nonexistent), as on a machine without a GPU.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
RUNS="${RUNS:-5}"

run_once() {  # program
  local err; err="$(mktemp)"
  GFX_DEBUG_STARTUP=1 VK_ICD_FILENAMES=/nonexistent HOME="$(mktemp -d)" "$1" 2>"$err" &
  local pid=$!
  local first=""
  for _ in $(seq 1 200); do
    first="$(grep -o 'first present at [0-9.]*' "$err" | grep -o '[0-9.]*$' || true)"
    [ -n "$first" ] && break
    sleep 0.05
  done
  sleep 1
  local rss threads
  rss="$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)"
  threads="$(awk '/^Threads/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$err"
  echo "${first:-nan} $((rss / 1024)) $threads"
}

# Under Xvfb the script runs itself again with --runs to do the measuring: one line per run,
# the program's index first.
if [ "${1:-}" = "--runs" ]; then
  shift
  for _ in $(seq 1 "$RUNS"); do
    i=0
    for bin in "$@"; do
      echo "$i $(run_once "$bin")"
      i=$((i + 1))
    done
  done
  exit 0
fi
[ "$#" -gt 0 ] || set -- "$ROOT/build/release/client/quarndesk"
for bin in "$@"; do
  [ -x "$bin" ] || { echo "startup: $bin is missing (scripts/run builds it)" >&2; exit 1; }
done
results="$(xvfb-run -a -s "-screen 0 1280x800x24" bash "${BASH_SOURCE[0]}" --runs "$@")"
summary() {  # lines, column, name
  echo "$1" | awk -v c="$2" '{print $c}' | sort -n |
    awk -v n="$3" '{v[NR]=$1} END {printf "%s: min %s median %s\n", n, v[1], v[int((NR+1)/2)]}'
}
i=0
for bin in "$@"; do
  mine="$(echo "$results" | awk -v i="$i" '$1 == i {print $2, $3, $4}')"
  [ "$#" -gt 1 ] && echo "== $bin"
  echo "run  first-present-ms  rss-MB  threads"
  echo "$mine" | awk '{printf "%3d  %16s  %6s  %7s\n", NR, $1, $2, $3}'
  summary "$mine" 1 "first present (ms)"
  summary "$mine" 2 "resident (MB)"
  summary "$mine" 3 "threads"
  i=$((i + 1))
done
