#!/usr/bin/env bash
# Sets up the machine, builds the program and shows what it makes of the
# bundled example script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
build/cli/quillmark-cli list examples/deploy_hr_changes.sql
