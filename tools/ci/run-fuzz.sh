#!/usr/bin/env bash
# Runs every fuzz target for a while, starting from its kept inputs.
set -euo pipefail
build="$1"; seconds="${2:-60}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
shopt -s nullglob
failed=()
for target in "$build"/fuzz/*; do
  # The folder also holds the build files of fuzz/ and its subfolders.
  [ -f "$target" ] && [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="$root/fuzz/corpus/$name"
  mkdir -p "$corpus" "$build/fuzz-work/$name"
  echo "== $name for ${seconds}s"
  # A finding stops only its own target; the others still run, and the run fails at the end.
  "$target" -max_total_time="$seconds" -timeout=30 -artifact_prefix="$corpus/" \
    "$build/fuzz-work/$name" "$corpus" || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (kept in fuzz/corpus/<target>/crash-*)"
  exit 1
fi
