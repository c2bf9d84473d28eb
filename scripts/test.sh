#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the format and layer checks, the normal build,
# then the sanitizer build, then each fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
fuzz_failed=0

# The tree keeps one format (.clang-format); our copies of outside code (third_party/) keep theirs.
echo "== format"
format_failed=0
if ! git ls-files -- '*.cpp' '*.h' '*.c' ':!third_party/*' | xargs -r clang-format --dry-run --Werror; then
  echo "format: run clang-format -i on the files above"
  format_failed=1
fi

# The folders keep to the layer table of ARCHITECTURE.md.
echo "== layers"
layers_failed=0
bash scripts/check_layers.sh || layers_failed=1

echo "== normal build"
bash scripts/build.sh build -DPV_WERROR=ON
# The tests that drive a real X server and window manager (names with "X11") wait on processes
# outside ours; one that fails is run once more, and the log shows both runs.
x11_tests() { ctest --output-on-failure -R X11 --repeat until-pass:2 "$@"; }
(cd build && ctest --output-on-failure -j"$(nproc)" -E X11 && x11_tests) | tee build/ctest.log

echo "== sanitizer build"
bash scripts/build.sh build-asan -DPV_WERROR=ON -DPV_SANITIZE=ON -DPV_BENCH=OFF
(cd build-asan && export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 &&
   ctest --output-on-failure -j"$(nproc)" -E X11 && x11_tests) | tee build-asan/ctest.log

if [ -f fuzz/CMakeLists.txt ]; then
  echo "== fuzz targets"
  source scripts/fuzzlib.sh
  fuzz_build
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    echo "-- $(basename "$f")"
    # A target may bring its own dictionary (fuzz_x.dict) and seeds (fuzz_x.seeds/).
    fuzz_extras "$f"
    extra=("${fuzz_dict[@]}")
    if [ ${#fuzz_seeds[@]} -gt 0 ]; then
      corpus="build-fuzz/$(basename "$f").corpus"
      mkdir -p "$corpus"
      extra+=("$corpus" "${fuzz_seeds[@]}")
    fi
    # Crash files stay in the build tree; one input running past the time limit fails the run.
    artifacts="build-fuzz/$(basename "$f").artifacts/"
    mkdir -p "$artifacts"
    # A fixed seed: the same inputs on every run, so a finding is one that a change brought in.
    if ! "$f" -seed=1 -max_total_time=15 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts" "${extra[@]}" \
        >"build-fuzz/$(basename "$f").log" 2>&1; then
      echo "fuzz target $(basename "$f") failed:"; tail -n 30 "build-fuzz/$(basename "$f").log"
      fuzz_failed=$((fuzz_failed + 1))
    fi
  done
fi

# One closing line over both test runs.
total() { grep -Eo "tests passed, [0-9]+ tests failed out of [0-9]+" "$1" | awk '{f+=$3; n+=$NF} END {print n-f, f}'; }
read -r p1 f1 < <(total build/ctest.log)
read -r p2 f2 < <(total build-asan/ctest.log)
failed=$((f1 + f2 + fuzz_failed + format_failed + layers_failed))
echo "suite: $((p1 + p2)) passed, $failed failed"
[ "$failed" -eq 0 ]
