#!/usr/bin/env bash
# build.sh DIR [cmake options...] — configure (once) and build into DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
if [ ! -f "$dir/build.ninja" ]; then
  cmake -G Ninja -S . -B "$dir" "$@" >/dev/null
fi
cmake --build "$dir" -- -j"$(nproc)"
