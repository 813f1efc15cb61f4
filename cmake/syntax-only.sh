#!/bin/sh
# Compiler launcher of the gcc check (QUARN_CHECK_ONLY): the compiler checks the
# source and reports its warnings (-fsyntax-only, with the dependency file as usual) but makes
# no code; the object it was asked for is left empty, for the build tool's records. A
# precompiled header is built for real: the sources checked against it read it.
out=""
prev=""
for arg in "$@"; do
  [ "$arg" = "-emit-pch" ] && exec "$@"
  [ "$prev" = "-o" ] && out="$arg"
  prev="$arg"
done
"$@" -fsyntax-only || exit $?
if [ -n "$out" ]; then : >"$out"; fi
