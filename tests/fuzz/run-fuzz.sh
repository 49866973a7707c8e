#!/bin/sh
# Runs a fuzzer over its seeds and then on new inputs: a fixed number from a
# fixed seed in CI, a few seconds otherwise. New inputs go to the work folder,
# never into the committed seeds. Options after the third argument go to
# libFuzzer (each fuzzer's time and memory budget, its longest input).
set -eu
fuzzer=$1
seeds=$2
work=$3
shift 3
mkdir -p "$work"
# CI takes a fixed number of inputs from a fixed seed, so a run is the same
# every time and a red one can be run again; by hand the search wanders for a
# few seconds from wherever it is. Either way the seeds run first.
if [ -n "${CI:-}" ]; then
  budget="-seed=1 -runs=12000 -max_total_time=120"
else
  budget="-max_total_time=3"
fi
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}abort_on_error=0"
export ASAN_OPTIONS
# shellcheck disable=SC2086
exec "$fuzzer" $budget "$@" -print_final_stats=1 "$work" "$seeds"
