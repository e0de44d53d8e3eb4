#!/usr/bin/env bash
# Installs what is missing, checks that the sources are laid out as
# .clang-format says, builds the program twice (Release in build/, as
# scripts/demo.sh builds it, and Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-san/, both with warnings as errors),
# runs every test on each build and says why any test was skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

# The layout: a file that clang-format would change fails the run, named.
cmake -DROOT="$PWD" -DCLANG_FORMAT="$(command -v clang-format)" -P cmake/check_format.cmake

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPLOTTER_WERROR=ON >/dev/null
cmake --build build -j"$jobs"

cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DPLOTTER_SANITIZE=ON -DPLOTTER_WERROR=ON >/dev/null
cmake --build build-san -j"$jobs"

ctest --test-dir build --output-on-failure -j"$jobs"
scripts/skipped-tests.sh build

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-san --output-on-failure -j"$jobs"
scripts/skipped-tests.sh build-san
