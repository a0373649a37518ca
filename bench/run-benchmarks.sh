#!/usr/bin/env bash
# Runs every benchmark executable (bench_*) of the build, or those named on the command line.
# Called by ./run bench with the cluster up and its settings exported.
set -euo pipefail
BUILD=${BUILD:?}
if [ $# -gt 0 ]; then names=("$@"); else
  mapfile -t names < <(find "$BUILD/bin" -maxdepth 1 -type f -name 'bench_*' -perm -u+x -printf '%f\n' | sort)
fi
[ ${#names[@]} -gt 0 ] || { echo "no benchmarks built"; exit 0; }
for n in "${names[@]}"; do
  echo "== $n"
  QT_QPA_PLATFORM=offscreen "$BUILD/bin/$n"
done
