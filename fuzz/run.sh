#!/usr/bin/env bash
# Runs every fuzz target of a build at once, each for SECONDS (60 by
# default) on a scratch copy of its seed corpus with the shared dictionary.
# Inputs are at most 4 kB, except for the targets whose faults need long
# texts (a condition of thousands of operators, a file of many lines).
# Exits non-zero when any target finds a crash, a sanitizer report, a leak,
# a timeout or an out-of-memory; the finding is kept next to its log.
#   fuzz/run.sh BUILD_FOLDER [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
work="$build/fuzz-run"
rm -rf "$work"
mkdir -p "$work"

targets=("$build"/fuzz/fuzz_*)
[ -x "${targets[0]}" ] || { echo "fuzz/run.sh: no fuzz targets in $build/fuzz" >&2; exit 1; }

pids=()
names=()
for target in "${targets[@]}"; do
  name=${target##*/fuzz_}
  mkdir -p "$work/$name"
  case $name in
    actions | conditions | options) max_len=32768 ;;
    *) max_len=4096 ;;
  esac
  # standard output carries the program's own messages: dropped
  "$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=$max_len \
    -close_fd_mask=1 -dict="$here/quillbex.dict" -artifact_prefix="$work/$name-" \
    "$work/$name" "$here/corpus/$name" >"$work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

status=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz $name: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/$name.log" | tail -n 1)"
  else
    echo "fuzz $name: FAILED (log and finding in $work)"
    tail -n 80 "$work/$name.log"
    status=1
  fi
done
exit $status
