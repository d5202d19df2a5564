#!/usr/bin/env bash
# Runs every fuzz target for a while from a merged corpus and prints a table of what each did.
#
#   fuzz/campaign.sh <fuzz build folder> <seconds per target> [inputs per target] [parallel]
#
# The build folder is configured with clang (see fuzz/CMakeLists.txt); NV_FUZZ_SANITIZERS=undefined
# gives the fast build, the default adds AddressSanitizer. Each target starts from its seeds in
# fuzz/corpus/<target> plus what earlier campaigns left in <build>/campaign/corpus/<target>;
# crashes go to <build>/campaign/crashes/. With NV_FUZZ_MERGE=1 the inputs that add coverage are
# merged back into fuzz/corpus (the test suite replays them).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:?fuzz build folder}" && pwd)
seconds=${2:?seconds per target}
runs=${3:--1}
parallel=${4:-2}
targets=(ini words muf_read muf_roundtrip templates chart mail package gallery colors)
out=$build/campaign
# This campaign's crashes only; the corpus stays from one campaign to the next.
rm -rf "$out/crashes"
mkdir -p "$out/corpus" "$out/crashes" "$out/logs"
# Two frames of each allocation's stack: the sanitizer walks frame pointers, Qt is built without
# them, so deeper frames are whatever the stack holds; every such stack is new to the sanitizer's
# stack store, which keeps them all (fuzz_package passed 2 GB in 190,000 inputs, no leak).
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=2:detect_leaks=0}

run_one() {
  local t=$1
  [ -x "$build/bin/fuzz_$t" ] || { echo "no $build/bin/fuzz_$t: build it first" >&2; return; }
  mkdir -p "$out/corpus/$t"
  "$build/bin/fuzz_$t" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
    -artifact_prefix="$out/crashes/$t-" -timeout=10 -rss_limit_mb=2048 \
    "$out/corpus/$t" "$root/fuzz/corpus/$t" >"$out/logs/$t.log" 2>&1 || true
}
export -f run_one
export build out seconds runs root
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

echo "| target | inputs | per second | coverage (edges) | features | corpus | crashes |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for t in "${targets[@]}"; do
  log=$out/logs/$t.log
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(find "$out/corpus/$t" -type f | wc -l)
  crashes=$(find "$out/crashes" -name "$t-*" -type f | wc -l)
  echo "| fuzz_$t | ${units:-?} | ${speed:-?} | ${cov:-?} | ${ft:-?} | $corpus | $crashes |"
  if [ "${NV_FUZZ_MERGE:-0}" = 1 ]; then
    "$build/bin/fuzz_$t" -merge=1 -timeout=10 "$root/fuzz/corpus/$t" "$out/corpus/$t" >"$out/logs/$t.merge.log" 2>&1 ||
      echo "merge of $t failed, see $out/logs/$t.merge.log" >&2
  fi
done
