#!/bin/sh
# Runs every fuzz target for a while on a scratch copy of its seed corpus and
# prints executions and coverage. A crash stops with the input kept.
#   run-fuzzers.sh BIN_DIR CORPUS_DIR SECONDS
set -e
bin=$1 corpus=$2 seconds=${3:-60}
work=$(mktemp -d)
status=0
for target in "$bin"/fuzz_*; do
  name=$(basename "$target" | sed 's/^fuzz_//')
  mkdir -p "$work/$name"
  cp -r "$corpus/$name/." "$work/$name/" 2>/dev/null || true
  echo "== $name: $seconds s"
  ( cd "$work" && "$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/$name-" "$work/$name" "$corpus/$name" ) >"$work/$name.log" 2>&1 || status=1
  grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|cov:|ERROR|SUMMARY' "$work/$name.log" | tail -4
done
echo "logs and new inputs: $work"
exit $status
