#!/bin/sh
# Runs a fuzzer over its seeds and then on new inputs for a fixed time:
# 20 seconds in CI, a few seconds otherwise. New inputs go to the work folder,
# never into the committed seeds. Options after the third argument go to
# libFuzzer (each fuzzer's time and memory budget, its longest input).
set -eu
fuzzer=$1
seeds=$2
work=$3
shift 3
mkdir -p "$work"
if [ -n "${CI:-}" ]; then seconds=20; else seconds=3; fi
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}abort_on_error=0"
export ASAN_OPTIONS
exec "$fuzzer" -max_total_time="$seconds" "$@" -print_final_stats=1 "$work" "$seeds"
