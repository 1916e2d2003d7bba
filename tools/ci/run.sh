#!/usr/bin/env bash
# `make run`: builds the sample's content, then serves and plays it. Everything it starts is
# stopped when it ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${BUILD_DIR:-build}
content="$build/content"
version=${CONTENT_VERSION:-1}

cmake --build "$build" -j "${JOBS:-$(nproc)}" --target velk-content velk-devserver
"$build/bin/velk-content" sample "$content" "$version"

server_log=$(mktemp)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -f "$server_log"
}
trap cleanup EXIT

"$build/bin/velk-devserver" --content-root "$content/server" >"$server_log" &
pids+=($!)
for _ in $(seq 50); do
  grep -q '^chat ' "$server_log" && break
  kill -0 "${pids[0]}" 2>/dev/null || { echo "velk-devserver did not start" >&2; exit 1; }
  sleep 0.1
done
content_port=$(sed -n 's/^content //p' "$server_log")
echo "content of version $version is in $content; served on 127.0.0.1:$content_port"

# TODO(shell): run velk-client --content "$content/app" when a display is there, else velk-drive
# on the sample's play scenario, and say where its screenshots are
