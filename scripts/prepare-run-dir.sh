#!/usr/bin/env bash
# Lays out a working directory for the game: data.pak, the loose data/ folder
# with the language files, and a default config.ini when there is none yet
# (the program itself refuses to start without one).
# Usage: scripts/prepare-run-dir.sh BUILD_DIR RUN_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1
run=$2
mkdir -p "$run/data"
cp "$build/data.pak" "$run/data.pak"
cp "$build"/data/disk/text_*.txt "$run/data/"
[ -f "$run/config.ini" ] || cp "$here/data/config/config.ini" "$run/config.ini"
