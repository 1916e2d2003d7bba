#!/usr/bin/env bash
# The layer check passes on this tree and fails on a scratch copy of it with one wrong-way include
# added; an upper folder including a lower one stays allowed. The count names the headers that
# include a game folder other than the low libraries, and only those.
set -uo pipefail
source_root="$1"
check="$source_root/tools/ci/game_layers.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

expect() {
  local want="$1" what="$2"
  "$check" check "$scratch" > "$scratch/out.txt" 2>&1
  local got=$?
  if { [ "$want" = pass ] && [ $got -ne 0 ]; } || { [ "$want" = fail ] && [ $got -eq 0 ]; }; then
    echo "FAILED: $what: expected the check to $want"; cat "$scratch/out.txt"
    failures=$((failures + 1))
  fi
}

copy_tree() {
  rm -rf "$scratch/src"
  (cd "$source_root" && find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 cp --parents -t "$scratch")
}

copy_tree
expect pass "the tree as it is"

mkdir -p "$scratch/src/home" "$scratch/src/shooting"
printf '#include "world/scene/facade/big_world_manager.h"\n' > "$scratch/src/home/home_probe.cpp"
printf '#include "common/camera/camera_manager.h"\n' > "$scratch/src/shooting/shoot_probe.h"
expect pass "home and shooting including the world and the common folder"

for wrong in \
  "src/world/scene/facade/big_world_manager.cpp:shooting/shoot_probe.h" \
  "src/shell/world_hooks.h:home/home_probe.h" \
  "src/common/camera/camera_manager.h:world/scene/facade/big_world_manager.h" \
  "src/world/actors/base/actor.cpp:world/troops/arm/l_arm.h" \
  "src/render/shadow/shadow_mananger.cpp:battle/effects/effect_mngr.h"; do
  copy_tree
  file="${wrong%%:*}"
  printf '#include "%s"\n' "${wrong#*:}" >> "$scratch/$file"
  expect fail "$file including ${wrong#*:}"
  grep -q "lint: $file:" "$scratch/out.txt" || {
    echo "FAILED: the report does not name $file"; failures=$((failures + 1)); }
done

copy_tree
cp "$source_root/tools/ci/game_layers_allowed.txt" "$scratch/allowed.txt"
printf '#include "world/scene/facade/big_world_manager.h"\n' >>"$scratch/src/render/lighting/lod_shader_manager.cpp"
echo "render/lighting/lod_shader_manager.cpp world/scene/facade/big_world_manager.h" >>"$scratch/allowed.txt"
GAME_LAYERS_ALLOWED="$scratch/allowed.txt" expect pass "a wrong-way include of a source file that the allowance lists"
printf '#include "world/scene/facade/big_world_manager.h"\n' >>"$scratch/src/render/lighting/lod_shader_manager.h"
echo "render/lighting/lod_shader_manager.h world/scene/facade/big_world_manager.h" >>"$scratch/allowed.txt"
GAME_LAYERS_ALLOWED="$scratch/allowed.txt" expect fail "a header that the allowance lists"

copy_tree
printf '#include "world/actors/base/actor.h"\n#include "common/camera/camera_manager.h"\n' \
  > "$scratch/src/battle/low_probe.h"
printf '#include "common/camera/camera_manager.h"\n#include "world/map/data/map_actor.h"\n' \
  > "$scratch/src/battle/map_probe.h"
printf '#include "world/map/data/map_actor.h"\n' > "$scratch/src/battle/map_probe.cpp"
"$check" count "$scratch" > "$scratch/count.txt"
grep -q '^  battle/map_probe.h (world/map)$' "$scratch/count.txt" || {
  echo "FAILED: the count does not name a header that includes the map"; cat "$scratch/count.txt"
  failures=$((failures + 1)); }
if grep -q 'low_probe.h\|map_probe.cpp' "$scratch/count.txt"; then
  echo "FAILED: the count names a header of the low libraries only, or a source file"
  failures=$((failures + 1))
fi

exit $failures
