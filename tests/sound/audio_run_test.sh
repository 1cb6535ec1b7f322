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
frames_run() {  # frames_run NAME SOUND MUSIC [env...]: 90 frames, status 0, the game ran
  local name=$1 sound=$2 music=$3; shift 3
  local run="$work/$name"
  "$src/scripts/prepare-run-dir.sh" "$build" "$run"
  options "$run" "$sound" "$music"
  (cd "$run" && env "$@" ZORVATH_FRAMES=90 timeout 60 "$bin" >"$work/$name.out" 2>"$work/$name.err")
  local status=$?
  check "$name: exits 0" $([ $status -eq 0 ]; echo $?) "status $status: $(tail -n 3 "$work/$name.err")"
  grep -q "frame limit 90 reached, game running" "$work/$name.out"
  check "$name: the game ran" $? "stdout: $(cat "$work/$name.out") stderr: $(tail -n 3 "$work/$name.err")"
}

frames_run dummy 1 1 SDL_AUDIODRIVER=dummy
frames_run off 0 0 SDL_AUDIODRIVER=dummy
# (A sanitized build must be told that a preloaded library may come first.)
frames_run nodevice 1 1 SDL_AUDIODRIVER=dummy LD_PRELOAD="$failaudio" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
grep -q "^Couldn't open audio" "$work/nodevice.err"
check "nodevice: says why it is silent" $? "stderr: $(cat "$work/nodevice.err")"

# Disk output: the program runs in real time for a few seconds, keys come
# from xdotool, SIGTERM ends it through the normal shutdown.
disk_run() {  # disk_run NAME SOUND MUSIC PUSH(yes/no)
  local name=$1 run="$work/$1"
  "$src/scripts/prepare-run-dir.sh" "$build" "$run"
  options "$run" "$2" "$3"
  (cd "$run" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" "$bin" >"$work/$name.out" 2>"$work/$name.err") &
  local pid=$!
  sleep 3
  if [ "$4" = yes ]; then
    # The first level: the box is two cells to the right of the car, so the
    # second step to the right pushes it.
    xdotool search --sync --name 3DZorvath >/dev/null
    xdotool keydown Right; sleep 0.9; xdotool keyup Right
  fi
  sleep 1.5
  kill -TERM $pid 2>/dev/null
  wait $pid
  local status=$?
  check "$name: exits 0" $([ $status -eq 0 ]; echo $?) "status $status: $(tail -n 3 "$work/$name.err")"
}
if ! command -v xdotool >/dev/null; then
  check "xdotool installed (scripts/setup.sh)" 1 "missing"
else
  # Music on, effects off, no key: the first 1.5 s hold only the menu music
  # (starting the first game fades it out over two seconds before the game
  # music is even loaded).
  disk_run music 0 1 no
  read -r _ peak _ rms _ first < <("$levels" "$work/music.raw" 0 1.5)
  echo "music: first 1.5 s peak $peak rms $rms"
  check "music: menu music in the output" $(awk -v r="$rms" 'BEGIN {exit !(r > 100)}'; echo $?) "peak $peak rms $rms"
  # Music off: a silent file without keys, and a sound once a box is pushed.
  disk_run quiet 1 0 no
  read -r _ peak _ rms _ first < <("$levels" "$work/quiet.raw")
  check "quiet: nothing without a push" $([ "$peak" -eq 0 ]; echo $?) "peak $peak"
  disk_run push 1 0 yes
  read -r _ peak _ rms _ first < <("$levels" "$work/push.raw")
  echo "push: peak $peak, first sound at $first s"
  check "push: the push sound in the output" $([ "$peak" -gt 2000 ]; echo $?) "peak $peak, first sound at $first s"
fi

[ $fail -eq 0 ] && echo "audio: all checks passed"
exit $fail
