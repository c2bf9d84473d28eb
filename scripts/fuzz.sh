#!/usr/bin/env bash
# fuzz.sh TARGET RUNS [WORKERS] — a long run of one fuzz target (fuzz_htmlpage, …): RUNS inputs in
# all, shared by WORKERS processes (default: one per core), from the target's corpus, seeds and
# dictionary. Prints the inputs run and the findings; exits non-zero when there is one.
# FUZZ_JOBS (default: WORKERS) splits the run into that many jobs, WORKERS at a time: a finding
# ends its job, and the next job takes the worker on. FUZZ_SECONDS ends each job after that long
# however many inputs remain; FUZZ_TIMEOUT and FUZZ_RSS_MB are the time (seconds) and memory one
# input may take before it is a finding; FUZZ_MAX_LEN the longest input the fuzzer writes.
# FUZZ_SANITIZERS=0 runs a build without the sanitizers, about three times as many inputs a second,
# where a crash, a hang or a flood of memory is still a finding; the inputs it kept are then run
# once through the sanitizer build, so that a fault only the sanitizers see in them is one too.
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1 runs=$2 workers=${3:-$(nproc)}
jobs=${FUZZ_JOBS:-$workers}
[ "$runs" -gt 0 ] && [ "$workers" -gt 0 ] && [ "$jobs" -gt 0 ] || { echo "RUNS, WORKERS and JOBS must be positive" >&2; exit 2; }

bash scripts/setup.sh
source scripts/fuzzlib.sh
fuzz_build --target "$target"
dir=$PWD/$(fuzz_dir)
f=$dir/fuzz/$target
[ -x "$f" ] || { echo "no fuzz target $target" >&2; exit 2; }

run=$dir/$target.long
corpus=$dir/$target.corpus
rm -rf "$run"
mkdir -p "$run/artifacts" "$corpus"
fuzz_extras "$f"

# Each job runs RUNS/JOBS inputs (rounded up) and writes fuzz-N.log in $run.
# A stack of one frame per allocation: the allocator's stack depot costs a fifth of a page's time,
# and a report still names the faulting access.
status=0
(cd "$run" && ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0} "$f" \
  -jobs="$jobs" -workers="$workers" -runs=$(((runs + jobs - 1) / jobs)) \
  -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb="${FUZZ_RSS_MB:-2048}" ${FUZZ_SECONDS:+-max_total_time="$FUZZ_SECONDS"} \
  ${FUZZ_MAX_LEN:+-max_len="$FUZZ_MAX_LEN"} -print_final_stats=1 -artifact_prefix="$run/artifacts/" \
  "${fuzz_dict[@]}" "$corpus" "${fuzz_seeds[@]}" >supervisor.log 2>&1) || status=$?

total=0
for log in "$run"/fuzz-*.log; do
  n=$(grep -ao 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -n 1)
  total=$((total + ${n:-0}))
done
if [ "${FUZZ_SANITIZERS:-1}" = 0 ]; then
  FUZZ_SANITIZERS=1 fuzz_build --target "$target"
  checked=$(find "$corpus" -type f | wc -l)
  sanitized=$PWD/build-fuzz/fuzz/$target
  # The sanitizers make a page about four times as slow and its memory about three times as large.
  (cd "$run" && ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0} "$sanitized" -runs=0 \
    -timeout=$((${FUZZ_TIMEOUT:-10} * 5)) -rss_limit_mb=$((${FUZZ_RSS_MB:-2048} * 3)) -artifact_prefix="$run/artifacts/" \
    "$corpus" >sanitizers.log 2>&1) || status=$?
  echo "$target: the $checked inputs kept, run through the sanitizer build (log: $run/sanitizers.log)"
fi
findings=$(find "$run/artifacts" -type f | wc -l)
echo "$target: $total inputs run (workers: $workers, jobs: $jobs), findings: $findings (logs in $run)"
[ "$status" -eq 0 ] && [ "$findings" -eq 0 ]
