#!/usr/bin/env bash
# Builds and runs every test: the normal build, then the AddressSanitizer/UBSan build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh test
jobs=$(nproc)
# The test suite is turned on explicitly: the demo may have set up build/ without it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTEX_TESTS=ON -DZANTEX_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
cmake -S . -B build-asan -G Ninja -DZANTEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZANTEX_TESTS=ON -DZANTEX_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"
