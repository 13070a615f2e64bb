#!/usr/bin/env bash
# Configures and builds one of the project's builds.
#   scripts/build.sh release   -> build/        (optimised, the programs)
#   scripts/build.sh test      -> build-test/   (AddressSanitizer + UBSan, tests)
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
case "$kind" in
  release) dir=build; flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  test)    dir=build-test; flags=(-DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON) ;;
  bench)   dir=build-bench; flags=(-DCMAKE_BUILD_TYPE=Release -DQM_BUILD_BENCHMARKS=ON -DQM_BUILD_TESTS=OFF) ;;
  fuzz)    # clang, sanitizers and coverage everywhere; only the fuzz targets are built.
           dir=build-fuzz; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BUILD_FUZZERS=ON -DQM_BUILD_TESTS=OFF
                                  -DCMAKE_CXX_COMPILER=clang++ -DQM_SANITIZE=ON
                                  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link)
           cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
           exec cmake --build "$dir" --target qm-parse-fuzzer ;;
  *) echo "unknown build kind: $kind (release, test, bench, fuzz)" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
