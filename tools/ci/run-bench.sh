#!/usr/bin/env bash
# Runs every benchmark program, then prints one table of every ratio beside its aim.
set -uo pipefail
build="$1"
shopt -s nullglob
status=0
table="$(mktemp)"
trap 'rm -f "$table"' EXIT
for program in "$build"/bench/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  "$program" --benchmark_color=false | tee /dev/stderr | sed -n '/^ratio /,$p' | tail -n +2 >>"$table"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
echo
printf '%-56s %10s %8s\n' "ratio" "measured" "aim"
cat "$table"
exit $status
