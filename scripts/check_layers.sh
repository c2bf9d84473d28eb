#!/usr/bin/env bash
# check_layers.sh — fails when a folder includes one that ARCHITECTURE.md's layer table says it may
# not use, or when code outside platform/ includes an outside library's header (the seam). Link
# dependencies are public chains and a header-only use never fails to link, so the includes
# themselves are what is checked. Keep the table below and the page's table the same.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder|the includes it may use (shell patterns, blank-separated); the longest folder that holds a
# file is its layer. platform/dao is the record grids' alone among the grid folders.
rules='
app|app/* grid/* platform/* resources/*
grid/core|grid/core/* platform/base/* platform/sys/* platform/gdi/* platform/win/* platform/ui/* platform/controls/*
grid/record|grid/record/* grid/core/* grid/controls/* grid/features/* platform/*
grid/controls|grid/controls/* grid/core/* grid/features/* grid/widgets/* resources/gxcellbitmaps.h platform/base/* platform/sys/* platform/gdi/* platform/win/* platform/ui/* platform/controls/*
grid/features|grid/features/* grid/core/* platform/base/* platform/sys/* platform/gdi/* platform/win/* platform/ui/* platform/controls/*
grid/widgets|grid/widgets/* grid/core/* platform/base/* platform/sys/* platform/gdi/* platform/win/* platform/ui/* platform/controls/*
grid/formula|grid/formula/* grid/core/* platform/base/* platform/sys/* platform/gdi/* platform/win/* platform/ui/* platform/controls/*
launcher|launcher/* platform/base/* platform/sys/registry.h platform/sys/profile.h platform/sys/fileio.h platform/sys/shell.h platform/win/winuser.h
platform|platform/* third_party/*
tools|tools/* platform/* app/DirectoryKey.h app/CipherKey.h app/BlowfishCipher.h app/Cipher.h
resources|resources/* platform/*
'

layer_of() {
  local file=$1 best="" folder
  while IFS='|' read -r folder _; do
    [ -n "$folder" ] || continue
    if [[ $file == "$folder"/* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
  done <<<"$rules"
  printf '%s' "$best"
}

allowed_for() {
  local layer=$1 folder list
  while IFS='|' read -r folder list; do
    if [ "$folder" = "$layer" ]; then printf '%s' "$list"; return; fi
  done <<<"$rules"
}

# Outside libraries, by the first part of their headers' names: Cairo, Pango and GLib, SDL2, Xlib
# and its extensions, SQLite/SQLCipher, litehtml, ICU, OpenSSL.
outside='cairo|pango|glib|gobject|SDL|X11/|sqlite3|sqlcipher|litehtml|unicode/|openssl/'

bad=0
checked=0
roots=(app grid launcher platform tools resources)
while IFS= read -r file; do
  layer=$(layer_of "$file")
  [ -n "$layer" ] || continue
  read -r -a allowed <<<"$(allowed_for "$layer")"
  while IFS=: read -r line target; do
    checked=$((checked + 1))
    ok=0
    for pattern in "${allowed[@]}"; do
      # shellcheck disable=SC2053 # the pattern is meant to match as a pattern
      if [[ $target == $pattern ]]; then ok=1; break; fi
    done
    if [ $ok -eq 0 ]; then
      echo "$file:$line: $layer may not include \"$target\""
      bad=$((bad + 1))
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+/[^"]+"' "$file" |
             sed -E 's/^([0-9]+):.*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1:\2/' || true)
  # The outside libraries' own headers belong to platform/ alone.
  if [ "$layer" != platform ]; then
    while IFS=: read -r line target; do
      checked=$((checked + 1))
      echo "$file:$line: only platform/ may include <$target>"
      bad=$((bad + 1))
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+<('"$outside"')' "$file" |
               sed -E 's/^([0-9]+):.*#[[:space:]]*include[[:space:]]+<([^>]+)>.*/\1:\2/' || true)
  fi
done < <(git ls-files --cached --others --exclude-standard -- "${roots[@]/%//*.cpp}" "${roots[@]/%//*.h}" "${roots[@]/%//*.c}")

if [ $bad -gt 0 ]; then
  echo "layers: $bad include(s) break the layer table or the seam in ARCHITECTURE.md"
  exit 1
fi
echo "layers: $checked includes follow the layer table and the seam"
