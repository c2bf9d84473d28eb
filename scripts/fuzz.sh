#!/usr/bin/env bash
# fuzz.sh TARGET RUNS [WORKERS] — a long run of one fuzz target (fuzz_htmlpage, …): RUNS inputs in
# all, shared by WORKERS processes (default: one per core), from the target's corpus, seeds and
# dictionary. Prints the inputs run and the findings; exits non-zero when there is one.
# FUZZ_JOBS (default: WORKERS) splits the run into that many jobs, WORKERS at a time: a finding
# ends its job, and the next job takes the worker on. FUZZ_SECONDS ends each job after that long
# however many inputs remain; FUZZ_TIMEOUT and FUZZ_RSS_MB are the time (seconds) and memory one
# input may take before it is a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1 runs=$2 workers=${3:-$(nproc)}
jobs=${FUZZ_JOBS:-$workers}
[ "$runs" -gt 0 ] && [ "$workers" -gt 0 ] && [ "$jobs" -gt 0 ] || { echo "RUNS, WORKERS and JOBS must be positive" >&2; exit 2; }

bash scripts/setup.sh
source scripts/fuzzlib.sh
fuzz_build --target "$target"
f=$PWD/build-fuzz/fuzz/$target
[ -x "$f" ] || { echo "no fuzz target $target" >&2; exit 2; }

run=$PWD/build-fuzz/$target.long
corpus=$PWD/build-fuzz/$target.corpus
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
  -print_final_stats=1 -artifact_prefix="$run/artifacts/" \
  "${fuzz_dict[@]}" "$corpus" "${fuzz_seeds[@]}" >supervisor.log 2>&1) || status=$?

total=0
for log in "$run"/fuzz-*.log; do
  n=$(grep -ao 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -n 1)
  total=$((total + ${n:-0}))
done
findings=$(find "$run/artifacts" -type f | wc -l)
echo "$target: $total inputs run (workers: $workers, jobs: $jobs), findings: $findings (logs in $run)"
[ "$status" -eq 0 ] && [ "$findings" -eq 0 ]
