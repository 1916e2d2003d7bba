#!/usr/bin/env bash
# Runs every benchmark program and prints its ratios beside their aims.
set -euo pipefail
build="$1"
shopt -s nullglob
status=0
for program in "$build"/bench/*; do
  [ -x "$program" ] || continue
  "$program" --benchmark_color=false || status=1
done
exit $status
