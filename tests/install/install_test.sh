#!/usr/bin/env bash
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 src=$2
fail=0
check() {  # check NAME STATUS MESSAGE
  if [ "$2" -ne 0 ]; then echo "FAIL: $1: $3"; fail=1; else echo "ok: $1"; fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZORVATH_WINDOWED=1 ZORVATH_NO_DIALOG=1 SDL_AUDIODRIVER=dummy
prefix="$work/prefix"

# Staged install (DESTDIR) and a direct one must both give a manifest that
# names the files where they finally live.
DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/zorvath >"$work/stage.log" 2>&1
check "staged install" $? "$(tail -n 5 "$work/stage.log")"
m="$work/stage/opt/zorvath/share/zorvath/install_manifest.txt"
check "staged manifest names final paths" $(grep -q "^/opt/zorvath/bin/zorvath$" "$m" && ! grep -q "$work" "$m"; echo $?) "$(head -n 3 "$m" 2>&1)"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1
check "install" $? "$(tail -n 5 "$work/install.log")"
for f in bin/zorvath bin/zorvath-replay bin/zorvath-solve libexec/zorvath/zorvath \
         share/zorvath/data.pak share/zorvath/config.ini share/zorvath/data/text_en.txt \
         share/zorvath/data/text_fr.txt share/applications/org.zorvath.Zorvath.desktop \
         share/metainfo/org.zorvath.Zorvath.metainfo.xml \
         share/icons/hicolor/48x48/apps/org.zorvath.Zorvath.png \
         share/icons/hicolor/128x128/apps/org.zorvath.Zorvath.png \
         share/icons/hicolor/256x256/apps/org.zorvath.Zorvath.png \
         share/man/man6/zorvath.6 share/man/man1/zorvath-replay.1 share/man/man1/zorvath-solve.1; do
  check "installed $f" $([ -e "$prefix/$f" ]; echo $?) "missing"
done
manifest="$prefix/share/zorvath/install_manifest.txt"
missing=0
while IFS= read -r f; do [ -e "$f" ] || { echo "manifest names a missing file: $f"; missing=1; }; done < "$manifest"
check "manifest lists only installed files" $missing ""
check "manifest lists the launcher and itself" \
  $(grep -qx "$prefix/bin/zorvath" "$manifest" && grep -qx "$manifest" "$manifest"; echo $?) ""
find "$prefix" -type f | sort > "$work/before.txt"
installed=$(find "$prefix" -type f | wc -l)
listed=$(sort -u "$manifest" | wc -l)
check "manifest covers every installed file" $([ "$installed" -eq "$listed" ]; echo $?) "$installed files, $listed listed"

# First start from an unrelated directory, XDG_DATA_HOME unset: the player's
# folder is ~/.local/share/zorvath.
home="$work/home"
mkdir -p "$home" "$work/elsewhere"
(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$home" ZORVATH_FRAMES=20 timeout 120 \
   "$prefix/bin/zorvath" >"$work/run1.out" 2>"$work/run1.err")
status=$?
check "installed game runs" $([ $status -eq 0 ]; echo $?) "status $status: $(tail -n 5 "$work/run1.err")"
user="$home/.local/share/zorvath"
for f in config.ini save demo score.qmb data.pak data/text_en.txt; do
  check "player's folder has $f" $([ -e "$user/$f" ]; echo $?) "$(ls -la "$user" 2>&1)"
done
check "config.ini made from the shipped default" $(cmp -s "$user/config.ini" "$src/data/config/config.ini"; echo $?) "differs"
check "nothing written in the starting directory" $([ -z "$(ls -A "$work/elsewhere")" ]; echo $?) "$(ls -A "$work/elsewhere")"
find "$prefix" -type f | sort > "$work/after.txt"
check "nothing written in the install tree" $(cmp -s "$work/before.txt" "$work/after.txt"; echo $?) \
  "$(diff "$work/before.txt" "$work/after.txt")"

# A player's own config.ini survives the next start; XDG_DATA_HOME moves the folder,
# a relative XDG_DATA_HOME is ignored.
echo "Lang=fr" >> "$user/config.ini"
(cd / && env -u XDG_DATA_HOME HOME="$home" ZORVATH_FRAMES=5 timeout 120 "$prefix/bin/zorvath" >/dev/null 2>&1)
check "player's config.ini kept" $(grep -q "^Lang=fr" "$user/config.ini"; echo $?) "overwritten"
(cd / && HOME="$home" XDG_DATA_HOME="$work/xdg" ZORVATH_FRAMES=5 timeout 120 "$prefix/bin/zorvath" >/dev/null 2>&1)
check "XDG_DATA_HOME chooses the folder" $([ -f "$work/xdg/zorvath/config.ini" ] && [ -d "$work/xdg/zorvath/save" ]; echo $?) ""
(cd "$work/elsewhere" && HOME="$home" XDG_DATA_HOME="rel/dir" ZORVATH_FRAMES=5 timeout 120 "$prefix/bin/zorvath" >/dev/null 2>&1)
check "relative XDG_DATA_HOME ignored" $([ ! -e "$work/elsewhere/rel" ]; echo $?) "made $work/elsewhere/rel"

# The desktop files, where the validators are installed.
if command -v desktop-file-validate >/dev/null 2>&1; then
  out=$(desktop-file-validate "$prefix/share/applications/org.zorvath.Zorvath.desktop" 2>&1)
  check "desktop entry validates" $([ -z "$out" ]; echo $?) "$out"
else
  echo "skipped: desktop-file-validate not installed"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  out=$(appstreamcli validate --no-net "$prefix/share/metainfo/org.zorvath.Zorvath.metainfo.xml" 2>&1)
  check "metainfo validates" $? "$out"
else
  echo "skipped: appstreamcli not installed"
fi
if command -v man >/dev/null 2>&1; then
  for page in man6/zorvath.6 man1/zorvath-replay.1 man1/zorvath-solve.1; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" 2>&1 >/dev/null)
    check "man page $page formats cleanly" $([ -z "$out" ]; echo $?) "$out"
  done
fi

# Removing by the manifest leaves nothing of ours behind.
xargs -d '\n' rm -f < "$manifest"
left=$(find "$prefix" -type f | wc -l)
check "manifest removes every file" $([ "$left" -eq 0 ]; echo $?) "$(find "$prefix" -type f | head)"

[ $fail -eq 0 ] && echo "install tests passed"
exit $fail
