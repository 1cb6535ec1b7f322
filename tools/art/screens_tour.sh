#!/usr/bin/env bash
# Plays one whole game from the menus in a private X server, keys sent as a
# player would (xdotool, each held about 120 ms), and grabs every screen and
# message into docs/screens/ (ImageMagick's import):
#   tools/art/screens_tour.sh [build-dir]        (default: build)
# Needs xvfb, xdotool and imagemagick (developer tools, not in setup.sh).
# The run: menu, credits, best results, the Game page, the empty demo list,
# code entry, the empty load screen; Play: level 1 won with its stored
# solution, the save-demo question (yes), the name entry, level 2's start
# with its code, the in-game page, save into slot 4, quit, best results,
# load slot 4, code SPARE, the demo list and the playback; then the three
# help messages and the game-won screen of area 2 level 10.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out="$here/docs/screens"
mkdir -p "$out"
run=$(mktemp -d)
xpid=""
gpid=""
cleanup() {
  [ -n "$gpid" ] && kill -KILL "$gpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT
"$here/scripts/prepare-run-dir.sh" "$build" "$run"
sed -i 's/^Width=.*/Width=800/; s/^Height=.*/Height=600/' "$run/config.ini"

display=""
for n in $(seq 70 99); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }
done
[ -n "$display" ] || { echo "no free display"; exit 1; }
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
sleep 1
export DISPLAY=$display

start() {  # start HELP: the game with the Help option on (1) or off (0)
  sed -i "s/^Help=.*/Help=$1/" "$run/config.ini"
  (cd "$run" && ZORVATH_WINDOWED=1 SDL_AUDIODRIVER=dummy exec "$build/zorvath" >>"$run/game.log" 2>&1) &
  gpid=$!
  sleep 3
  xdotool mousemove 5 5  # off every row of every screen
  sleep 0.3
}
stop() {
  kill -TERM "$gpid" 2>/dev/null || true
  wait "$gpid" 2>/dev/null || true
  gpid=""
}
key() { for k in "$@"; do xdotool keydown "$k"; sleep 0.12; xdotool keyup "$k"; sleep 0.25; done; }
moves() {  # moves NSEW...: one step per letter
  local s=$1 i k
  for ((i = 0; i < ${#s}; i++)); do
    case ${s:$i:1} in N) k=Up ;; S) k=Down ;; E) k=Right ;; W) k=Left ;; esac
    xdotool keydown $k; sleep 0.12; xdotool keyup $k; sleep 0.2
  done
}
shot() { sleep "${2:-0.6}"; import -window root "$out/$1.png"; echo "-- $1"; }

start 0
shot main_menu
key Down Down Down Down Return; shot credits 12
key Escape Up Up Return; shot best_results 1
key Escape Up Up Return; shot game_page
key Down Down Return; shot solutions_empty 1
key Escape Up Return; key s p a r e; shot code_entry
key Escape Down Down Return; shot load_empty 1
key Return; key Escape Up Up Up Return; shot level_start 1.5
key space; moves EEEE; shot playing 0.2
moves EEEEE; shot level_won 1.5
key space; shot save_demo_question 0.8
key y; shot name_entry_empty 0.8
key A d a; shot name_entry 0.3
key Return; shot level_start_fade 1.0
key space; moves WWN; key Escape; shot ingame_page 0.6
key Down Down Return; key Down Down Down Down; shot save 0.3
key Return; key Down Return; shot best_results_after_win 1.2
key Escape Return; key Down Down Down Return; key Down Down Down Down; shot load 0.3
key Return; key space; shot loaded_game 0.8
key Escape Down Down Down Return; key Escape Return; key Down Return; key s p a r e Return
shot code_level_start 1.2
key space Escape Down Down Down Return; key Escape Return; key Down Down Return; shot solutions 0.8
key Return space; shot demo_playback 1.0
stop

start 1
key Return; key Down Return; key b l a s t Return; sleep 1.5; key space; moves EE; shot help_bomb 1.0
key space Escape Down Down Down Return; key Escape Return Return; sleep 1.5; key space
moves ESEENN; shot help_blocked 1.2
key space Escape Down Down Down Return; key Escape Return; key Down Return; key n u d g e Return
sleep 1.5; key space; moves NEEESWWNWWWWWSEEE; shot help_objects 1.0
stop

start 0
key Return; key Down Return; key c r a n k Return; sleep 1.5; key space
moves SSSSSEEEENENENNWSSSWSEEEESENNNNNSSSSWWWWNNNNENNWSSSSSWSEEEESENNNNSSSWWWWNNNWWNENESSSSWSEEEESENNNSSWWWWNNNWWSENESSWSEEEESENNWNEWNEWNEWNE
shot game_won 2
key space n B o Return; key Right; shot best_results_area2 1
stop
echo "screens: $(ls "$out" | wc -l) pictures in $out"
