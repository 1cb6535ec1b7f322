#!/usr/bin/env bash
# Renders the menu scene shots of docs/ from a build's data.pak:
#   tools/art/menu_screenshots.sh [build-dir]      (default: build)
# Each shot is "name kind time swing-or-phase width height": the main page's
# car scene with the emblem, and the other pages' turning background, at
# 1024 x 768 and 640 x 480, with a sample selection bar and the pointer.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp "$build/data.pak" "$run/"
mkdir -p "$here/docs"
shots=("menu_scene_main_1024 car 20 -10 1024 768" "menu_scene_main_swing_1024 car 70 35 1024 768"
       "menu_scene_background_1024 background 0 30 1024 768" "menu_scene_main_640 car 20 -10 640 480"
       "menu_scene_background_640 background 0 100 640 480")
for s in "${shots[@]}"; do
  set -- $s
  (cd "$run" && "$here/scripts/with-display.sh" "$build/tools/art/zorvath-menuview" "$here/docs/$1.png" "$2" "$3" "$4" "$5" "$6")
done
