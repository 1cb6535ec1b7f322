#!/usr/bin/env bash
# The real program and its audio: it runs with SDL's dummy driver, with no
# audio device at all, and with sound and music switched off; and with SDL's
# disk driver the menu music and a push sound reach the output file.
# Usage: audio_run_test.sh ZORVATH_BINARY BUILD_DIR SOURCE_DIR FAIL_OPEN_AUDIO_MODULE RAW_LEVELS
set -u
bin=$1 build=$2 src=$3 failaudio=$4 levels=$5
fail=0
check() {  # check NAME CONDITION-RESULT MESSAGE
  if [ "$2" -ne 0 ]; then echo "FAIL: $1: $3"; fail=1; else echo "ok: $1"; fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZORVATH_WINDOWED=1 ZORVATH_NO_DIALOG=1
options() {  # options RUNDIR SOUND MUSIC
  sed -i "s/^Sound=.*/Sound=$2/; s/^Music=.*/Music=$3/" "$1/config.ini"
}
frames_run() {  # frames_run NAME SOUND MUSIC [env...]: 90 frames, status 0
  local name=$1 sound=$2 music=$3; shift 3
  local run="$work/$name"
  "$src/scripts/prepare-run-dir.sh" "$build" "$run"
  options "$run" "$sound" "$music"
  (cd "$run" && env "$@" ZORVATH_FRAMES=90 timeout 60 "$bin" >"$work/$name.out" 2>"$work/$name.err")
  local status=$?
  check "$name: exits 0" $([ $status -eq 0 ]; echo $?) "status $status: $(tail -n 3 "$work/$name.err")"
  grep -q "frame limit 90 reached" "$work/$name.out"
  check "$name: all 90 frames ran" $? "stdout: $(cat "$work/$name.out") stderr: $(tail -n 3 "$work/$name.err")"
}

frames_run dummy 1 1 SDL_AUDIODRIVER=dummy
frames_run off 0 0 SDL_AUDIODRIVER=dummy
# (A sanitized build must be told that a preloaded library may come first.)
frames_run nodevice 1 1 SDL_AUDIODRIVER=dummy LD_PRELOAD="$failaudio" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
grep -q "^Couldn't open audio" "$work/nodevice.err"
check "nodevice: says why it is silent" $? "stderr: $(cat "$work/nodevice.err")"

# Disk output: the program runs in real time, driven as a player drives it
# (keys held 120 ms), and SIGTERM ends it through the normal shutdown.
command -v xdotool >/dev/null || { echo "FAIL: xdotool missing (scripts/setup.sh installs it)"; exit 1; }
press() {
  for k in "$@"; do xdotool keydown "$k"; sleep 0.12; xdotool keyup "$k"; sleep 0.25; done
}
disk_start() {  # disk_start NAME SOUND MUSIC: the program in the background, pid in $pid
  local name=$1 run="$work/$1"
  "$src/scripts/prepare-run-dir.sh" "$build" "$run"
  options "$run" "$2" "$3"
  sed -i 's/^Help=.*/Help=0/' "$run/config.ini"
  (cd "$run" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" "$bin" >"$work/$name.out" 2>"$work/$name.err") &
  pid=$!
  for _ in $(seq 100); do xdotool search --name '^3DZorvath$' >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool mousemove 0 0
}
disk_end() {  # disk_end NAME: SIGTERM ends it through the normal shutdown, status 0
  kill -TERM $pid 2>/dev/null
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then
    kill -KILL $pid; wait $pid 2>/dev/null
    check "$1: ends on SIGTERM" 1 "still running 10 s after SIGTERM"
  else
    wait $pid
    local status=$?
    check "$1: exits 0" $([ $status -eq 0 ]; echo $?) "status $status: $(tail -n 3 "$work/$1.err")"
  fi
}
# A game from the main menu (Play, then Play of the game page), its level
# start message closed; on the first level the box is two cells right of
# the car, so holding Right drives into it and pushes it. The last 2.6 s of
# the output hold the push and nothing else: the message bell has died
# away by then, and the music is off.
to_first_level() {
  sleep 3
  press Return Return
  sleep 2.5
  press Return
  sleep 2
}

# Music on, effects off, no key: the menu music fades in and plays.
disk_start music 0 1
sleep 4
disk_end music
read -r _ peak _ rms _ first _ length < <("$levels" "$work/music.raw" -1.5)
echo "music: last 1.5 s of $length s: peak $peak, RMS $rms"
check "music: the menu music reaches the output" $(awk -v r="$rms" 'BEGIN {exit !(r > 100)}'; echo $?) "peak $peak rms $rms"

disk_start quiet 1 0
to_first_level
sleep 2.4
disk_end quiet
read -r _ peak _ rms _ first _ length < <("$levels" "$work/quiet.raw" -2.6)
echo "quiet: last 2.6 s of $length s: peak $peak"
check "quiet: the same road without a push ends in silence" $([ "$peak" -eq 0 ]; echo $?) "peak $peak"

disk_start push 1 0
to_first_level
xdotool keydown Right; sleep 0.9; xdotool keyup Right
sleep 1.5
disk_end push
read -r _ peak _ rms _ first _ length < <("$levels" "$work/push.raw" -2.6)
echo "push: last 2.6 s of $length s: peak $peak, RMS $rms"
check "push: the push sound reaches the output" $([ "$peak" -gt 2000 ]; echo $?) "peak $peak"

[ $fail -eq 0 ] && echo "audio: all checks passed"
exit $fail
