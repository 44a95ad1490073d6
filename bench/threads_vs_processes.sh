#!/usr/bin/env bash
# One run on N threads against N one-thread runs of 1/N of the iterations
# each, started at the same moment: the wall seconds of both, alternating,
# a few times over.  On a shared machine both see the same load, so their
# ratio says what the split itself costs.
#
#   bench/threads_vs_processes.sh [quillbex] [profile] [iterations] [threads] [rounds]
#
# The defaults are build/quillbex, the example fire mage, 40000 iterations,
# 8 threads and 5 rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/quillbex}
profile=${2:-examples/mage_fire_t8.quillbex}
iterations=${3:-40000}
threads=${4:-8}
rounds=${5:-5}
share=$((iterations / threads))

now() { date +%s.%N; }
for round in $(seq 1 "$rounds"); do
  start=$(now)
  "$bin" "$profile" iterations=$((share * threads)) threads="$threads" seed=11 > /dev/null
  split=$(echo "$(now) - $start" | bc)
  start=$(now)
  for k in $(seq 1 "$threads"); do
    "$bin" "$profile" iterations="$share" threads=1 seed="$k" > /dev/null &
  done
  wait
  apart=$(echo "$(now) - $start" | bc)
  printf "round %d  threads=%d %7.3f s  %d processes %7.3f s  ratio %.3f\n" "$round" "$threads" \
    "$split" "$threads" "$apart" "$(echo "$split / $apart" | bc -l)"
done
