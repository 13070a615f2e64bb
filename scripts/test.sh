#!/usr/bin/env bash
# Sets up the machine, builds the test build (with sanitizers) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh test
cd build-test
ctest --output-on-failure -j"$(nproc)"
