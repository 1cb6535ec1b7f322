#!/usr/bin/env bash
# Renders the board screenshots of docs/ from a build's data.pak:
#   tools/art/screenshots.sh [build-dir]      (default: build)
# Each shot is "area level preset [moment]"; reflections on, as the game's
# default; a moment (explosion age 0..-1) freezes a block mid-roll beside an
# explosion and tyre traces.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp "$build/data.pak" "$run/"
mkdir -p "$here/docs"
shots=("1 1 0" "1 5 1" "2 10 0" "2 10 2" "1 4 1 -0.3")
for s in "${shots[@]}"; do
  set -- $s
  out="$here/docs/theme1_area$1_level$2_preset$3${4:+_action}.png"
  echo "-- area $1 level $2 preset $3 ${4:+moment $4}"
  (cd "$run" && if [ -n "${4:-}" ]; then export ARTVIEW_ACTION=$4; fi
   ARTVIEW_REFLECT=1 "$here/scripts/with-display.sh" "$build/tools/art/zorvath-artview" level "$1" "$2" "$out" "$3")
done
