#!/bin/sh
# Runs every example profile with a program built with QUILLBEX_PGO=generate,
# one thread each, so that the build with QUILLBEX_PGO=use is optimised for
# what fights do.
#
#   bench/pgo_train.sh QUILLBEX EXAMPLES [iterations]   # default 300
set -e
bin=$1
examples=$2
iterations=${3:-300}
for profile in "$examples"/*.quillbex; do
  echo "training on $(basename "$profile")"
  "$bin" "$profile" iterations="$iterations" threads=1 seed=1 > /dev/null
done
