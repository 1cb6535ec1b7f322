#!/usr/bin/env bash
# Set up, build and start the game in the working directory ./run
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
"$here/scripts/prepare-run-dir.sh" "$here/build" "$here/run"
cd "$here/run"
exec "$here/build/zorvath" "$@"
