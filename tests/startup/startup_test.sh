#!/usr/bin/env bash
# Usage: startup_test.sh ZORVATH_BINARY BUILD_DIR SOURCE_DIR FAIL_TTF_INIT_MODULE
set -u
bin=$1 build=$2 src=$3 failttf=$4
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
grep -q "frame limit 30 reached, game running, area 1 level 1" "$work/ok.out"
check "first level running after 30 frames" $? "stdout: $(cat "$work/ok.out") stderr: $(tail -n 3 "$work/ok.err")"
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

# A running game ends through the normal shutdown on SIGTERM (SDL turns it
# into a quit event, which the game must not drop like its other events).
run="$work/term"
"$src/scripts/prepare-run-dir.sh" "$build" "$run"
(cd "$run" && exec "$bin" >"$work/term.out" 2>"$work/term.err") &
pid=$!
sleep 3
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
