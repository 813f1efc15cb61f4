#!/usr/bin/env bash
# Fetches the fonts the program carries inside its binary into $ROOT/.cache/fonts (ignored by
# git; the build embeds them from there). Font files are never committed: the proportional UI
# font, the code font and the emoji outlines come from pinned npm packages, Devanagari and the
# math font from Debian packages listed in scripts/packages.txt. Every file is checked against
# its pinned SHA-256, so a changed upstream file stops the set-up instead of changing metrics.
# QUARN_FONT_DIR overrides the destination.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
dest="${QUARN_FONT_DIR:-$ROOT/.cache/fonts}"
mkdir -p "$dest"

# name in the cache | sha256 of the file | source: npm:<package@version>:<path in tarball> or deb:<file>
fonts=(
  "DMSans-Regular.ttf|20ccb90498d8ca511bb0be31a74eccd5f29fbe1161852ef72781b703929e98ec|npm:@expo-google-fonts/dm-sans@0.4.2:package/400Regular/DMSans_400Regular.ttf"
  "DMSans-Medium.ttf|568dafd2db3728534b42c064e63ed1ff45ec97739bc21e407123dfddcb2ad255|npm:@expo-google-fonts/dm-sans@0.4.2:package/500Medium/DMSans_500Medium.ttf"
  "DMSans-Italic.ttf|2677138afc090d2b5e401bb107347601bb7eb015853be564c4cbfdf021de690a|npm:@expo-google-fonts/dm-sans@0.4.2:package/400Regular_Italic/DMSans_400Regular_Italic.ttf"
  "GoogleSansCode-Regular.ttf|53636a11ea581a4973bd5885479e208b35323b35793598282144e309c016b01f|npm:@expo-google-fonts/google-sans-code@0.4.3:package/400Regular/GoogleSansCode_400Regular.ttf"
  "NotoEmoji-Regular.ttf|24aaa2a20c9c06ffe9bf04284bfd1f14376a329d10122f902abe2770817eb504|npm:@expo-google-fonts/noto-emoji@0.4.7:package/400Regular/NotoEmoji_400Regular.ttf"
  "NotoSansDevanagari-Regular.ttf|79a470365ccb210fa3c7d8d8ff2e005ef9d983cfd067f735a0caf7e15070ca9f|deb:/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"
  "DejaVuMathTeXGyre.ttf|f9111561cce123a3b7bdbc230c671b4152265dd1ca6179bc8fac242a6dad0df1|deb:/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf"
)
# sha256 of each npm tarball, checked before anything is unpacked from it.
declare -A tarball_sha=(
  ["@expo-google-fonts/dm-sans@0.4.2"]=f682e0150a070a118b8b113ca64974a6ced7e514d9d8af6ee95619804b48b352
  ["@expo-google-fonts/google-sans-code@0.4.3"]=1be24446afc8f48690106011c73cd799c7305e9e7b8212114acc2c85207aa39d
  ["@expo-google-fonts/noto-emoji@0.4.7"]=6a25fd5a4da5bb34bbc2d300531bbf32de86afd866e119314d7e358f61a6104d
)

sha_ok() { [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$2" ]; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
declare -A packed=()
for entry in "${fonts[@]}"; do
  IFS='|' read -r name sha src <<<"$entry"
  sha_ok "$dest/$name" "$sha" && continue
  case "$src" in
    npm:*)
      rest="${src#npm:}"; pkg="${rest%%:*}"; inner="${rest#*:}"
      if [ -z "${packed[$pkg]:-}" ]; then
        mkdir -p "$work/$pkg"
        (cd "$work/$pkg" && npm pack "$pkg" --silent >/dev/null)
        tgz="$(ls "$work/$pkg"/*.tgz)"
        if ! sha_ok "$tgz" "${tarball_sha[$pkg]}"; then
          echo "fonts: $pkg: tarball checksum mismatch" >&2; exit 1
        fi
        packed[$pkg]="$tgz"
      fi
      tar -xzf "${packed[$pkg]}" -C "$work/$pkg" "$inner"
      file="$work/$pkg/$inner" ;;
    deb:*)
      file="${src#deb:}"
      [ -f "$file" ] || { echo "fonts: $file missing (install the Debian package from scripts/packages.txt)" >&2; exit 1; } ;;
  esac
  if ! sha_ok "$file" "$sha"; then
    echo "fonts: $name: checksum mismatch" >&2; exit 1
  fi
  cp "$file" "$dest/$name.tmp" && mv "$dest/$name.tmp" "$dest/$name"
done
exit 0
