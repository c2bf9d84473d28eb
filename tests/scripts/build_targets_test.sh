#!/usr/bin/env bash
# build.sh with --target builds what was named and nothing else: asked for CMake's own
# "rebuild_cache" target it configures a fresh folder and compiles nothing.
# build_targets_test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail
src=$1 dir=$2
rm -rf "$dir"
if ! bash "$src/scripts/build.sh" "$dir" --target rebuild_cache > "$dir.log" 2>&1; then
  cat "$dir.log"; echo "build.sh failed"; exit 1
fi
if [ ! -f "$dir/build.ninja" ]; then echo "build.sh did not configure $dir"; exit 1; fi
if [ -n "$(find "$dir" \( -name '*.o' -o -name '*.a' -o -name paravel \) -print -quit)" ]; then
  echo "build.sh built more than it was asked for"; exit 1
fi
rm -rf "$dir" "$dir.log"
