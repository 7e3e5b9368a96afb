#!/usr/bin/env bash
# Configures the project on a machine without the terminfo development files (libraries and
# headers searched for under a root that holds none): configure stops and names the Debian
# package to install.
# Usage: configure_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source=$2
. "$source/tests/install/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if output=$(cmake -S "$source" -B "$work/build" -G Ninja -DZANTEX_TESTS=OFF -DCMAKE_FIND_ROOT_PATH="$work/empty" \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY 2>&1); then
    fail "configure went through without the terminfo library"
fi
# CMake wraps its messages: the words are compared with the line ends taken out.
tr -s ' \n' '  ' <<<"$output" | grep -q "install the Debian package libncurses-dev" ||
    fail "configure does not name libncurses-dev: $output"
finish
