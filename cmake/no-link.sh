#!/bin/sh
# Link launcher of the clang pass for what no fuzz target links: their objects are empty (see
# syntax-only.sh), so nothing is linked or archived; the output (after -o, or the archive an
# archiver is given) is left empty, for the build tool's records.
out=""
case "$1" in
  *ar) out="$3" ;;
  *ranlib | *cmake) ;;
  *)
    prev=""
    for arg in "$@"; do
      [ "$prev" = "-o" ] && out="$arg"
      prev="$arg"
    done
    ;;
esac
if [ -n "$out" ]; then : >"$out"; fi
