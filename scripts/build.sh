#!/usr/bin/env bash
# build.sh DIR [cmake options...] [--target NAME...] — configure (once) and build into DIR:
# everything, or only the named targets and what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
options=() targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--target" ]; then
    targets+=(--target "$2"); shift 2
  else
    options+=("$1"); shift
  fi
done
if [ ! -f "$dir/build.ninja" ]; then
  cmake -G Ninja -S . -B "$dir" "${options[@]}" >/dev/null
fi
cmake --build "$dir" "${targets[@]}" -- -j"$(nproc)"
