#!/usr/bin/env bash
# Installs the Debian packages a task needs, when they are missing:
#   scripts/setup.sh demo   what building and running the program needs (the demo)
#   scripts/setup.sh test   that, and what the tests, the fuzz targets, valgrind, the
#                           benchmark and the install and package checks need (the default)
set -euo pipefail
task=${1:-test}
demo_packages=(g++ cmake ninja-build libncurses-dev)
test_packages=(libgtest-dev libgmock-dev tmux clang libclang-rt-14-dev valgrind python3 groff man-db dpkg-dev dosbox nasm jq)
case "$task" in
  demo) packages=("${demo_packages[@]}") ;;
  test) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [demo|test]" >&2
    exit 1
    ;;
esac
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
