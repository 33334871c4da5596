#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite:
#   1. the normal build (RelWithDebInfo) and all its tests;
#   2. everything again with AddressSanitizer and UndefinedBehaviorSanitizer,
#      and the tests, the window tests included (they run offscreen);
#   3. the libFuzzer targets (clang), each for a short, bounded time.
# Before building it checks that every C/C++ source is formatted as the tree's
# .clang-format says (scripts/format.sh fixes what it lists).
# Exits non-zero on any failure.
set -eu
cd "$(dirname "$0")"
jobs=${JOBS:-2}

scripts/install-deps.sh

echo "== source format"
scripts/check-format.sh

echo "== normal build"
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOOLKIT_WERROR=ON
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build (address, undefined)"
scripts/build.sh build-san -DCMAKE_BUILD_TYPE=Debug -DTOOLKIT_SANITIZE=ON \
    -DTOOLKIT_BENCH=OFF -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-san --output-on-failure -j "$jobs" -LE no_sanitize

echo "== fuzz targets (clang, libFuzzer)"
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOOLKIT_FUZZ=ON
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"

echo "== all tests passed"
