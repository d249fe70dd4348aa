#!/bin/sh
# Runs every fuzz target for a while, all at once (niced), each on a scratch
# copy of its seed corpus, and prints for each the time, executions,
# coverage and corpus size. A finding stops its target with the input kept
# and makes the status nonzero.
#   run-fuzzers.sh BIN_DIR CORPUS_DIR SECONDS [WORK_DIR]
set -e
bin=$(cd "$1" && pwd) corpus=$(cd "$2" && pwd) seconds=${3:-60}
work=${4:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
status=0

for target in "$bin"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target" | sed 's/^fuzz_//')
  mkdir -p "$work/$name"
  cp -r "$corpus/$name/." "$work/$name/" 2>/dev/null || true
  # -timeout: an input that takes this long counts as a hang.
  ( set +e; cd "$work" || exit 1; start=$(date +%s)
    nice "$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$work/$name-" "$work/$name" "$corpus/$name" \
      >"$work/$name.log" 2>&1
    echo $? >"$work/$name.status"
    echo $(( $(date +%s) - start )) >"$work/$name.time" ) &
done
echo "fuzzing every target for $seconds s ..."
wait

printf '%-14s %8s %12s %8s %8s %16s %s\n' target seconds executions cov ft corpus findings
for log in "$work"/*.log; do
  name=$(basename "$log" .log)
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  [ -n "$done_line" ] && last=$done_line
  execs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
  [ -n "$execs" ] || execs=$(echo "$last" | sed -E 's/^#([0-9]+).*/\1/')
  cov=$(echo "$last" | sed -nE 's/.* cov: ([0-9]+).*/\1/p')
  ft=$(echo "$last" | sed -nE 's/.* ft: ([0-9]+).*/\1/p')
  corp=$(echo "$last" | sed -nE 's/.* corp: ([^ ]+).*/\1/p')
  findings=$(ls "$work/$name"-crash-* "$work/$name"-timeout-* "$work/$name"-leak-* "$work/$name"-oom-* 2>/dev/null | wc -l)
  ran=$(cat "$work/$name.time" 2>/dev/null)
  printf '%-14s %8s %12s %8s %8s %16s %s\n' "$name" "${ran:-?}" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$findings"
  if [ "$(cat "$work/$name.status" 2>/dev/null)" != 0 ] || [ "$findings" != 0 ]; then
    status=1
    grep -E 'FINDING|ERROR:|SUMMARY' "$log" | head -5
  fi
done
echo "logs, new inputs and findings: $work"
exit $status
