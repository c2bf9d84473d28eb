#!/usr/bin/env bash
# fuzz.sh TARGET RUNS [WORKERS] — a long run of one fuzz target (fuzz_htmlpage, …): RUNS inputs in
# all, shared by WORKERS processes (default: one per core), from the target's corpus, seeds and
# dictionary. Prints the inputs run and the findings; exits non-zero when there is one.
# The workers take short jobs on parts of the corpus, so that none reads the whole of it first; an
# input that runs out of time or memory is kept as a finding and the run goes on, a crash ends it
# (with FUZZ_PAST_CRASHES=1 it too is kept and the run goes on).
# FUZZ_SECONDS ends the run after that long however many inputs remain; FUZZ_TIMEOUT and
# FUZZ_RSS_MB are the time (seconds) and memory one input may take before it is a finding;
# FUZZ_MAX_LEN the longest input the fuzzer writes.
# FUZZ_SANITIZERS=0 runs a build without the sanitizers, about three times as many inputs a second,
# where a crash, a hang or a flood of memory is still a finding; the inputs it kept are then run
# once through the sanitizer build, so that a fault only the sanitizers see in them is one too.
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1 runs=$2 workers=${3:-$(nproc)}
[ "$runs" -gt 0 ] && [ "$workers" -gt 0 ] || { echo "RUNS and WORKERS must be positive" >&2; exit 2; }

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

# The fuzzer's time-out and crash handlers allocate, and one that interrupts the allocator waits on
# it for ever (seen without the sanitizers, on a busy machine). A worker whose CPU time stands still
# for 30 s is ended; the run takes it as a crash of that job and goes on.
watch_workers() {
  local -A last=() still=()
  while kill -0 "$1" 2>/dev/null; do
    sleep 10
    for p in $(pgrep -f -- "^$f "); do
      grep -qa -- '-fork=' "/proc/$p/cmdline" 2>/dev/null && continue
      local cpu
      cpu=$(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null) || continue
      if [ "${last[$p]:-}" = "$cpu" ]; then still[$p]=$((${still[$p]:-0} + 1)); else still[$p]=0; fi
      last[$p]=$cpu
      if [ "${still[$p]}" -ge 3 ]; then
        echo "fuzz.sh: worker $p stood still for 30 s, ended" >>"$run/watch.log"
        kill -9 "$p" 2>/dev/null || true
      fi
    done
  done
}

# A stack of one frame per allocation: the allocator's stack depot costs a fifth of a page's time,
# and a report still names the faulting access.
status=0
(cd "$run" && exec env ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0} "$f" \
  -fork="$workers" -ignore_timeouts=1 -ignore_ooms=1 -ignore_crashes="${FUZZ_PAST_CRASHES:-0}" -runs="$runs" \
  -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb="${FUZZ_RSS_MB:-2048}" ${FUZZ_SECONDS:+-max_total_time="$FUZZ_SECONDS"} \
  ${FUZZ_MAX_LEN:+-max_len="$FUZZ_MAX_LEN"} -artifact_prefix="$run/artifacts/" \
  "${fuzz_dict[@]}" "$corpus" "${fuzz_seeds[@]}" >fuzz.log 2>&1) &
fuzzer=$!
watch_workers "$fuzzer" &
watcher=$!
wait "$fuzzer" || status=$?
kill "$watcher" 2>/dev/null || true

# The supervisor's last line of progress counts the inputs run by every job.
total=$(grep -ao '^#[0-9]*:' "$run/fuzz.log" | tail -n 1 | tr -d '#:')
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
echo "$target: ${total:-0} inputs run (workers: $workers), findings: $findings (logs in $run)"
[ "$status" -eq 0 ] && [ "$findings" -eq 0 ]
