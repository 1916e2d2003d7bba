#!/usr/bin/env bash
# Checks formatting, that includes point one way (game -> foundation -> engine) and that the game's
# folders keep their order (tools/ci/game_layers.sh).
set -uo pipefail
cd "$(dirname "$0")/../.."
status=0

mapfile -t files < <(git ls-files --cached --others --exclude-standard \
  'src/*.h' 'src/*.cpp' 'apps/*.h' 'apps/*.cpp' 'tools/*.h' 'tools/*.cpp' \
  'tests/*.h' 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp' 'sample/*.h' 'sample/*.cpp')
format="$(command -v clang-format-16 || command -v clang-format)"
if [ ${#files[@]} -gt 0 ]; then
  if ! "$format" --dry-run --Werror "${files[@]}" 2>/tmp/velk-format.$$; then
    grep -E '^[^ ].*: (error|warning):' /tmp/velk-format.$$ | sed 's/: error:.*//' | sort -u | head -40
    echo "lint: the files above are not formatted; run: $format -i <file>"
    status=1
  fi
  rm -f /tmp/velk-format.$$
fi

engine='src/engine/'
foundation='^src/(core|assets|script|net|sdk)/'
game_inc='"(common|shell|world|battle|render|ui|home|shooting)/'
found_inc='"(core|assets|script|net|sdk)/'
for f in "${files[@]}"; do
  case "$f" in src/*) ;; *) continue ;; esac
  if [[ "$f" == $engine* ]]; then
    bad="$(grep -nE "^\s*#\s*include\s+($game_inc|$found_inc)" "$f")"
  elif [[ "$f" =~ $foundation ]]; then
    bad="$(grep -nE "^\s*#\s*include\s+$game_inc" "$f")"
  else
    bad=""
  fi
  if [ -n "$bad" ]; then
    echo "lint: $f includes upward:"; echo "$bad"
    status=1
  fi
done
tools/ci/game_layers.sh check || status=1
# asio and beast come only through velk_boost, which fixes their configuration macros for all.
boost="$(git ls-files --cached --others --exclude-standard '*CMakeLists.txt' |
  xargs grep -ln 'Boost::headers' 2>/dev/null)"
if [ -n "$boost" ]; then
  echo "lint: link velk_boost, not Boost::headers, in:"; echo "$boost"
  status=1
fi

# Script events have one source of numbers, `LuaEventKey` (`Native.LuaEventKey` in the scripts):
# no other file sends, defines or compares one by its number.
event='(9[0-9]{3}|10[1-5][0-9]{2})'
bad="$(git ls-files --cached --others --exclude-standard 'src/*.h' 'src/*.cpp' |
  grep -v '^src/script/lua_event_key.h$' |
  xargs grep -nE "(SendEventToLua|SendEvent|SendIntegers|SendFloats)\($event\b|constexpr (int32_t|int) k[A-Za-z]+ = $event;|^\s+k[A-Za-z]+ = $event,")"
bad+="$(git ls-files --cached --others --exclude-standard 'sample/*.lua' 'tests/scenarios/*.lua' |
  xargs grep -nE "(id|event\.id) [=~]= $event\b|^local k[A-Za-z]+ = $event\$|\[$event\] =")"
if [ -n "$bad" ]; then
  echo "lint: script events named by number, not by LuaEventKey:"; echo "$bad"
  status=1
fi

[ $status -eq 0 ] && echo "lint: clean (${#files[@]} files)"
exit $status
