#!/usr/bin/env bash
# Runs every fuzz target for a while, starting from its kept inputs.
set -euo pipefail
build="$1"; seconds="${2:-60}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
shopt -s nullglob
for target in "$build"/fuzz/*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="$root/fuzz/corpus/$name"
  mkdir -p "$corpus" "$build/fuzz-work/$name"
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -artifact_prefix="$corpus/crash-" \
    "$build/fuzz-work/$name" "$corpus"
done
