#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while and prints, per
# target, its executions, executions per second, coverage (edges "cov" and
# features "ft") and corpus size. CI runs it for a few seconds per target as
# a smoke test; run it for longer on demand:
#   fuzz/run.sh [SECONDS] [FUZZ-BUILD-DIR] [TARGET...]
#   (defaults: 10 seconds, build-fuzz, every target in FUZZ-BUILD-DIR/fuzz/bin)
# Each target keeps its corpus in FUZZ-BUILD-DIR/corpus/NAME (seeded from
# fuzz/corpus/ when there is a folder for it) and writes crash inputs to
# FUZZ-BUILD-DIR/artifacts/. The fuzzers' scratch files go to a private
# directory below /dev/shm when it is usable (a disk-backed /tmp slows the
# file-based targets to a crawl), else below TMPDIR or /tmp.
# Exit status: 0 when every target ran clean, 1 when one failed.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
build=${2:-$here/build-fuzz}
shift $(( $# > 2 ? 2 : $# ))
build=$(cd "$build" && pwd) || { echo "no fuzz build at $build" >&2; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/bin/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "(no fuzz targets built in $build)"
  exit 0
fi

# A build in which undefined behaviour is only reported lets every fuzzer
# pass over it: refuse to call such a run clean.
probe="$build/fuzz/bin/ub_probe"
if [ -x "$probe" ]; then
  if "$probe" signed-overflow >/dev/null 2>&1; then
    echo "undefined behaviour does not stop a process of $build (is -fno-sanitize-recover missing?)" >&2
    exit 1
  fi
fi

ram=""
for d in /dev/shm "${TMPDIR:-}" /tmp; do
  if [ -n "$d" ] && [ -d "$d" ] && [ -w "$d" ]; then ram=$d; break; fi
done
scratch=$(mktemp -d "$ram/zorvath-fuzz-run-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
mkdir -p "$build/artifacts"

echo "fuzzing ${#targets[@]} targets for ${seconds} s each; scratch in $scratch; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-20s %12s %10s %8s %8s %8s  %s\n' target executions exec/s cov ft corpus result
failed=0
for name in "${targets[@]}"; do
  bin="$build/fuzz/bin/$name"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  args=("$corpus")
  seed="$here/fuzz/corpus/${name#fuzz_}"
  [ -d "$seed" ] && args+=("$seed")
  log="$scratch/$name.log"
  "$bin" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
    "${args[@]}" >"$log" 2>&1
  status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9A-Za-z]*\).*/\1/p' <<<"$last")
  result=ok
  if [ $status -ne 0 ]; then result="FAILED ($status)"; failed=1; fi
  printf '%-20s %12s %10s %8s %8s %8s  %s\n' "$name" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
  if [ $status -ne 0 ]; then
    echo "---- $name output (last 30 lines) ----"
    tail -n 30 "$log"
  fi
done
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
