#!/usr/bin/env bash
# Fetches the tree-sitter grammar sources the syntax-highlighting tests build into
# $ROOT/.cache/grammars/<name> (ignored by git; nothing third-party is committed). Each npm
# tarball is checked against its pinned SHA-256 before anything is unpacked from it, so a
# changed upstream package stops the set-up instead of changing what the tests compile and load.
# QUARN_GRAMMAR_DIR overrides the destination.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
dest="${QUARN_GRAMMAR_DIR:-$ROOT/.cache/grammars}"
mkdir -p "$dest"

# directory in the cache | npm package@version | sha256 of the tarball
grammars=(
  "json|tree-sitter-json@0.24.8|39e96d1e4231d200562ebd69105151cd43f58dda4b18a0e9a62fe2991da35b9c"
  "markdown|@tree-sitter-grammars/tree-sitter-markdown@0.3.2|f582346e65479e1d6d025e9b785421f623eb549390c550899005fd6f7f37d739"
)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for entry in "${grammars[@]}"; do
  IFS='|' read -r name pkg sha <<<"$entry"
  # The stamp names the checked tarball; a matching stamp means the unpacked tree is current.
  [ "$(cat "$dest/$name/.tarball-sha256" 2>/dev/null || true)" = "$sha" ] && continue
  mkdir -p "$work/$name"
  (cd "$work/$name" && npm pack "$pkg" --silent >/dev/null)
  tgz="$(ls "$work/$name"/*.tgz)"
  if [ "$(sha256sum "$tgz" | cut -d' ' -f1)" != "$sha" ]; then
    echo "grammars: $pkg: tarball checksum mismatch" >&2; exit 1
  fi
  mkdir -p "$work/$name/x"
  tar -xzf "$tgz" -C "$work/$name/x" --no-same-owner --no-same-permissions
  rm -rf "$dest/$name.tmp"
  mv "$work/$name/x/package" "$dest/$name.tmp"
  echo "$sha" >"$dest/$name.tmp/.tarball-sha256"
  rm -rf "$dest/$name"
  mv "$dest/$name.tmp" "$dest/$name"
done
exit 0
