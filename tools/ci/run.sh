#!/usr/bin/env bash
# `make run`: builds the sample's content, then serves and plays it. Everything it starts is
# stopped when it ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${BUILD_DIR:-build}
content="$build/content"
version=${CONTENT_VERSION:-1}

cmake --build "$build" -j "${JOBS:-$(nproc)}" --target velk-content velk-devserver velk-mapgen \
  velk-mediagen velk-level-export
# The world map is generated from a seed into the sample's bundles, where the content build finds it;
# the sounds and the opening video are generated there too.
"$build/bin/velk-mapgen" sample/bundles --seed "${MAP_SEED:-7}"
"$build/bin/velk-mediagen" sample
# The shooting level's assets are exported from its authoring scene.
"$build/bin/velk-level-export" sample/levels/arena/arena.scene sample/levels/arena/arena_events.json \
  sample/bundles shoot/levels/arena
# A version number stands for its content once built, so the local tree is built afresh unless a
# version is named.
[ -n "${CONTENT_VERSION:-}" ] || rm -rf "$content"
"$build/bin/velk-content" sample "$content" "$version"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No display: the drive plays the sample offscreen with a dev server of its own.
  cmake --build "$build" -j "${JOBS:-$(nproc)}" --target velk-drive
  shots="$build/screenshots"
  echo "no display: playing the sample offscreen with velk-drive"
  "$build/bin/velk-drive" tests/scenarios/play.lua --content "$content/app" --shots "$shots"
  echo "screenshots are in $shots"
  exit 0
fi

cmake --build "$build" -j "${JOBS:-$(nproc)}" --target velk-client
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
"$build/bin/velk-client" --content "$content/app" --size 540x960 \
  --server "http://127.0.0.1:$content_port"
