#!/usr/bin/env bash
# Sets up the machine, builds the program and runs the bundled example
# deployment script on a fresh sandbox database in a temporary directory.
# The example fails one command on purpose (a package body with a
# compilation error), so the program's exit status 1 is its expected outcome.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
status=0
build/cli/quillmark-cli run examples/deploy_demo.sql \
  --connect "quillmark/quillmark@SANDBOX:$sandbox" --rtf build/deploy_demo.rtf || status=$?
if [ "$status" -eq 1 ]; then
  echo "The example ran; one command failed on purpose. Its output as RTF: build/deploy_demo.rtf"
  status=0
fi
exit "$status"
