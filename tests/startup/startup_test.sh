#!/usr/bin/env bash
# Usage: startup_test.sh ZORVATH_BINARY BUILD_DIR SOURCE_DIR FAIL_TTF_INIT_MODULE SHOT_CHECK
set -u
bin=$1 build=$2 src=$3 failttf=$4 shotcheck=$5
fail=0
check() {  # check NAME CONDITION-RESULT MESSAGE
  if [ "$2" -ne 0 ]; then echo "FAIL: $1: $3"; fail=1; else echo "ok: $1"; fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZORVATH_WINDOWED=1 ZORVATH_NO_DIALOG=1 SDL_AUDIODRIVER=dummy

# 1. A prepared directory starts, runs a few frames and ends with status 0.
run="$work/ok"
"$src/scripts/prepare-run-dir.sh" "$build" "$run"
(cd "$run" && ZORVATH_FRAMES=30 "$bin" >"$work/ok.out" 2>"$work/ok.err")
status=$?
check "normal run exits 0" $([ $status -eq 0 ]; echo $?) "status $status: $(tail -n 3 "$work/ok.err")"
grep -q "frame limit 30 reached, no game, area 1 level 1, moves 0, menu, page main" "$work/ok.out"
check "the program opens in the main menu" $? "stdout: $(cat "$work/ok.out") stderr: $(tail -n 3 "$work/ok.err")"
check "save and demo folders made" $([ -d "$run/save" ] && [ -d "$run/demo" ]; echo $?) "missing folders"

# 2. A language file without its last key stops the start-up with the key's
#    message, then shuts down normally (status 0) without running the loop.
run="$work/nokey"
"$src/scripts/prepare-run-dir.sh" "$build" "$run"
iconv -f UTF-16 -t UTF-8 "$run/data/text_en.txt" | grep -v '^MessageGameWin=' > "$work/text.utf8"
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$work/text.utf8"; } > "$run/data/text_en.txt"
(cd "$run" && ZORVATH_FRAMES=1 timeout 60 "$bin" >"$work/nokey.out" 2>"$work/nokey.err")
status=$?
check "missing key exits 0" $([ $status -eq 0 ]; echo $?) "status $status"
grep -q "Couldn't read Key 'MessageGameWin' in langage File data/text_en.txt" "$work/nokey.err"
check "missing key message" $? "stderr: $(cat "$work/nokey.err")"
! grep -q "frame limit" "$work/nokey.out"
check "missing key: the loop never ran" $? "stdout: $(cat "$work/nokey.out")"
grep -q "^OpenGL Error : Not Initialized !!!$" "$work/nokey.err"
check "shutdown before any video mode says so" $? "stderr: $(cat "$work/nokey.err")"

# 3. No config.ini at all is fatal: the error line and status 1.
run="$work/noconfig"
"$src/scripts/prepare-run-dir.sh" "$build" "$run"
rm "$run/config.ini"
(cd "$run" && ZORVATH_FRAMES=10 timeout 60 "$bin" >"$work/nocfg.out" 2>"$work/nocfg.err")
status=$?
check "missing config.ini exits 1" $([ $status -eq 1 ]; echo $?) "status $status"
grep -q "Error: 'Cannot Load : config.ini'" "$work/nocfg.err"
check "missing config.ini message" $? "stderr: $(cat "$work/nocfg.err")"

# 4. The entry function's own failures end the process with status 1 and the
#    layer's message, before any start-up step (no save folder is made).
run="$work/noaudio"
"$src/scripts/prepare-run-dir.sh" "$build" "$run"
(cd "$run" && SDL_AUDIODRIVER=no-such-driver ZORVATH_FRAMES=1 timeout 60 "$bin" >/dev/null 2>"$work/noaudio.err")
status=$?
check "SDL start failure exits 1" $([ $status -eq 1 ]; echo $?) "status $status"
grep -q "^Couldn't initialize SDL: ." "$work/noaudio.err"
check "SDL start failure message" $? "stderr: $(cat "$work/noaudio.err")"
check "SDL start failure: no start-up step ran" $([ ! -e "$run/save" ]; echo $?) "save folder made"

run="$work/nottf"
"$src/scripts/prepare-run-dir.sh" "$build" "$run"
# (A sanitized build must be told that a preloaded library may come first.)
(cd "$run" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" LD_PRELOAD="$failttf" ZORVATH_FRAMES=1 timeout 60 "$bin" >/dev/null 2>"$work/nottf.err")
status=$?
check "TrueType start failure exits 1" $([ $status -eq 1 ]; echo $?) "status $status"
grep -q "^Couldn't initialize TTF: " "$work/nottf.err"
check "TrueType start failure message" $? "stderr: $(cat "$work/nottf.err")"
check "TrueType start failure: no start-up step ran" $([ ! -e "$run/save" ]; echo $?) "save folder made"

# Driven as a player drives it: keys held 120 ms on the window, which sits at
# the top left of the X screen with the pointer resting on none of the rows.
command -v xdotool >/dev/null || { echo "FAIL: xdotool missing (scripts/setup.sh installs it)"; exit 1; }
press() {
  for k in "$@"; do xdotool keydown "$k"; sleep 0.12; xdotool keyup "$k"; sleep 0.25; done
}
start_window() {  # start_window RUN_DIR NAME [ARGS...]: the game in the background, pid in $pid
  local dir=$1 name=$2; shift 2
  (cd "$dir" && exec "$bin" "$@" >"$work/$name.out" 2>"$work/$name.err") &
  pid=$!
  for _ in $(seq 100); do xdotool search --name '^3DZorvath$' >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool mousemove 0 0
}
wait_end() {  # wait_end SECONDS: waits for $pid, status in $status (124 when still running)
  for _ in $(seq $(( $1 * 10 ))); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then status=124; else wait $pid; status=$?; fi
}

# 5. Keys pressed while the menu fades in do nothing (Up then Return would
#    choose Quit); after the fade, Quit ends the program through a fade-out
#    of about 1.7 s with status 0.
run="$work/quit"
"$src/scripts/prepare-run-dir.sh" "$build" "$run"
start_window "$run" quit
press Up Return
sleep 5
kill -0 $pid 2>/dev/null
check "keys during the fade-in are not acted on" $? "the program ended: $(tail -n 3 "$work/quit.err")"
press Up Return
t0=$(date +%s%N)
wait_end 20
t1=$(date +%s%N)
check "Quit exits with status 0" $([ $status -eq 0 ]; echo $?) "status $status: $(tail -n 3 "$work/quit.err")"
check "Quit waits for the fade-out" $([ $(( (t1 - t0) / 1000000 )) -ge 1200 ]; echo $?) "ended after $(( (t1 - t0) / 1000000 )) ms"
[ $status -eq 124 ] && kill -KILL $pid

# 6. Developer mode: Play from the Game page, F10 twice writes two upright
#    24-bit screenshots of the window's size; Escape opens the in-game page,
#    its Quit ends the game and returns to the main page, whose Quit ends
#    the program.
run="$work/shots"
"$src/scripts/prepare-run-dir.sh" "$build" "$run"
printf 'Width=640\nHeight=480\nSpeed=10\nDifficulty=0\nHelp=0\nSound=1\nMusic=1\nMipMapping=0\nReflect=0\nLang=en\n' > "$run/config.ini"
ZORVATH_DEV_CODE=TESTCODE10 start_window "$run" shots TESTCODE10
sleep 3
press Return Return
sleep 2
# The level-start message waits for a key.
press space
sleep 0.5
press F10 F10
sleep 0.5
check "F10 twice writes two screenshots" $([ -f "$run/ScreenShot00.bmp" ] && [ -f "$run/ScreenShot01.bmp" ] && [ ! -e "$run/ScreenShot02.bmp" ]; echo $?) "$(ls "$run")"
# Where the window stands on the X screen (it may be centred).
eval "$(xdotool search --name '^3DZorvath$' getwindowgeometry --shell | head -n 3)"
out=$("$shotcheck" "$run/ScreenShot01.bmp" 640 480 "$X" "$Y")
check "screenshot upright, 24-bit, 640x480" $? "$out"
press Escape Up Return
sleep 1
# Ending the game shows the best results; any key leaves them.
press Escape
sleep 0.5
press Up Return
wait_end 20
check "in-game Quit then Quit ends with status 0" $([ $status -eq 0 ]; echo $?) "status $status: $(tail -n 5 "$work/shots.err")"
[ $status -eq 124 ] && kill -KILL $pid

# A running game ends through the normal shutdown on SIGTERM (SDL turns it
# into a quit event, which the game must not drop like its other events).
run="$work/term"
"$src/scripts/prepare-run-dir.sh" "$build" "$run"
start_window "$run" term
sleep 3
press Return Return
sleep 1
kill -TERM $pid 2>/dev/null
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $pid 2>/dev/null; then
  kill -KILL $pid; wait $pid 2>/dev/null
  check "SIGTERM ends a running game" 1 "still running 10 s after SIGTERM"
else
  wait $pid; status=$?
  check "SIGTERM ends a running game with status 0" $([ $status -eq 0 ]; echo $?) "status $status: $(tail -n 3 "$work/term.err")"
fi

[ $fail -eq 0 ] && echo "startup: all checks passed"
exit $fail
