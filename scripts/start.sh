#!/usr/bin/env bash
# Sets up the machine, builds the programs and opens the desktop program on a
# fresh sandbox database in a temporary directory, with the bundled example
# deployment script (examples/deploy_demo.sql) loaded: "Выполнить" (F5) runs it.
# Without a display it says so and runs the command-line example instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): the desktop program cannot" \
       "open its window, so the command-line example runs instead."
  exec scripts/run-example.sh
fi
scripts/setup.sh
scripts/build.sh release
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
build/app/gui/quillmark "quillmark/quillmark@SANDBOX:$sandbox" examples/deploy_demo.sql
