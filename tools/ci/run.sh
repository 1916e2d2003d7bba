#!/usr/bin/env bash
# `make run`: builds the sample's content, then serves and plays it. Everything it starts is
# stopped when it ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${BUILD_DIR:-build}
content="$build/content"
version=${CONTENT_VERSION:-1}

cmake --build "$build" -j "${JOBS:-$(nproc)}" --target velk-content
"$build/bin/velk-content" sample "$content" "$version"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

# TODO(sdk): start velk-devserver on a loopback port serving "$content/server" and record its pid
# TODO(shell): run velk-client --content "$content/app" when a display is there, else velk-drive
# on the sample's play scenario, and say where its screenshots are
echo "content of version $version is in $content (app/ packaged, server/ for the content server)"
