#!/bin/sh
# Starts the client ($1) where no window can open: it must print exactly one line
# "quarndesk: window backend: window: ..." on standard error, nothing on standard output, and
# end with status 1. HOME points nowhere, so no saved account starts a request.
set -u
dir=$(mktemp -d) || exit 2
trap 'rm -rf "$dir"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME=/nonexistent/unreadable "$1" >"$dir/out" 2>"$dir/err"
status=$?
fail=0
[ "$status" -eq 1 ] || { echo "exit status $status, not 1"; fail=1; }
[ -s "$dir/out" ] && { echo "standard output is not empty:"; cat "$dir/out"; fail=1; }
lines=$(wc -l <"$dir/err")
[ "$lines" -eq 1 ] || { echo "standard error has $lines lines, not 1"; fail=1; }
grep -qE '^quarndesk: window backend: window: .+$' "$dir/err" || { echo "unexpected error line"; fail=1; }
cat "$dir/err"
exit $fail
