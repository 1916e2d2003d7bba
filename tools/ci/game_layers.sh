#!/usr/bin/env bash
# Keeps the order of the game's folders (tools/ci/game_layers.txt): every include in src/ of a game
# folder's header from a folder below it must be listed, with its reason, in
# tools/ci/game_layers_allowed.txt. Also counts the includes between game folders.
#
#   game_layers.sh check [ROOT]   fails on a wrong-way include that the allowance does not list
#   game_layers.sh count [ROOT]   prints the counts: includes across folders, headers that include
#                                 another folder, and by name those that include a folder other
#                                 than the low libraries, folder pairs that include each other both
#                                 ways
#
# ROOT is the source tree (default: this checkout); the order and the allowance always come from
# the folder of this script, unless GAME_LAYERS and GAME_LAYERS_ALLOWED name other files.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
mode="${1:-check}"
root="${2:-$here/../..}"
layers="${GAME_LAYERS:-$here/game_layers.txt}"
allowed="${GAME_LAYERS_ALLOWED:-$here/game_layers_allowed.txt}"
cd "$root" || exit 2

# "file:line:#include "path"" for every quoted include of every header and source under src/.
includes() {
  find src -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 grep -HnE '^\s*#\s*include\s+"[^"]+"' 2>/dev/null
}

includes | awk -v mode="$mode" -v layers="$layers" -v allowed="$allowed" '
  BEGIN {
    rank = 0
    lowRank = 0
    while ((getline line < layers) > 0) {
      sub(/#.*/, "", line)
      n = split(line, names, " ")
      if (n == 0) continue
      # The folders above the line "---" are the low libraries.
      if (n == 1 && names[1] == "---") { lowRank = rank; continue }
      ++rank
      for (i = 1; i <= n; ++i) { rankOf[names[i]] = rank; folders[++count] = names[i] }
    }
    while ((getline line < allowed) > 0) {
      if (line ~ /^[ \t]*(#|$)/) continue
      split(line, pair, " ")
      # Headers keep the order without exception; only a source file may call up.
      if (pair[1] ~ /\.h$/) headerAllowed = headerAllowed "  " pair[1] "\n"
      allow[pair[1] " " pair[2]] = 1
    }
    bad = 0
  }
  # The game folder of a path under src/: the longest listed prefix.
  function folderOf(path,    i, best) {
    best = ""
    for (i = 1; i <= count; ++i) {
      if (index(path, folders[i] "/") == 1 && length(folders[i]) > length(best)) best = folders[i]
    }
    return best
  }
  {
    file = $0; sub(/:.*/, "", file); sub(/^src\//, "", file)
    lineNo = $0; sub(/^[^:]*:/, "", lineNo); sub(/:.*/, "", lineNo)
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    from = folderOf(file); to = folderOf(target)
    if (from == "" || to == "" || from == to) next
    ++across; acrossFiles[file] = 1; pairs[from " " to] = 1
    if (file ~ /\.h$/) {
      headers[file] = 1
      if (rankOf[to] > lowRank && !((file " " to) in upper)) {
        upper[file " " to] = 1
        listed = (file in upperOf) ? upperOf[file] ", " to : to
        upperOf[file] = listed
      }
    }
    if (rankOf[to] <= rankOf[from]) next
    ++wrong; wrongFiles[file] = 1
    key = file " " target
    seen[key] = 1
    if (mode == "check" && !(key in allow)) {
      print "lint: src/" file ":" lineNo " (" from ") includes " target " (" to "), which is above it"
      bad = 1
      wrongFound = 1
    }
  }
  END {
    if (mode == "count") {
      nFiles = 0; for (f in acrossFiles) ++nFiles
      nHeaders = 0; for (f in headers) ++nHeaders
      nPairs = 0; nBoth = 0
      for (p in pairs) { ++nPairs; split(p, ab, " "); if ((ab[2] " " ab[1]) in pairs && ab[1] < ab[2]) { ++nBoth; both = both "  " ab[1] " <-> " ab[2] "\n" } }
      nWrong = 0; for (f in wrongFiles) ++nWrong
      printf "includes across game folders: %d in %d files\n", across, nFiles
      printf "headers that include another game folder: %d\n", nHeaders
      nUpper = 0; for (f in upperOf) ++nUpper
      low = ""; for (i = 1; i <= count; ++i) if (rankOf[folders[i]] <= lowRank) low = low (low == "" ? "" : ", ") folders[i]
      printf "headers that include a game folder other than the low libraries (%s): %d\n", low, nUpper
      nSorted = 0; for (f in upperOf) sorted[++nSorted] = f
      for (i = 2; i <= nSorted; ++i) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; --j) { t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t }
      for (i = 1; i <= nSorted; ++i) printf "  %s (%s)\n", sorted[i], upperOf[sorted[i]]
      printf "folder pairs with includes (one direction each): %d\n", nPairs
      printf "folder pairs that include each other both ways: %d\n%s", nBoth, both
      printf "wrong-way includes (against the order): %d in %d files\n", wrong, nWrong
      exit 0
    }
    if (mode == "check" && headerAllowed != "") {
      printf "lint: the layer allowance may list only .cpp files, not:\n%s", headerAllowed
      bad = 1
    }
    for (key in allow) {
      if (!(key in seen)) print "lint: warning: the layer allowance lists " key ", which no longer points the wrong way"
    }
    if (wrongFound) {
      print "lint: a game folder includes a folder above it (tools/ci/game_layers.txt). Declare a hook or"
      print "      interface below and install it from above, or keep the call in a .cpp file and list"
      print "      the include in tools/ci/game_layers_allowed.txt with the reason."
    }
    exit bad
  }'
