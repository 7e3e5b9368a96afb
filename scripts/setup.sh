#!/usr/bin/env bash
# Installs the Debian packages a task needs, when they are missing:
#   scripts/setup.sh demo      what building and running the program needs (the demo)
#   scripts/setup.sh package   that, and what making and checking the Debian package needs
#                              (cpack -G DEB, lintian, the fresh Debian root of CI)
#   scripts/setup.sh test      all of that, and what the tests, the fuzz targets, valgrind and
#                              the benchmark need (the default)
set -euo pipefail
task=${1:-test}
demo_packages=(g++ cmake ninja-build libncurses-dev)
package_packages=(file dpkg-dev lintian mmdebstrap groff man-db)
test_packages=(libgtest-dev libgmock-dev tmux clang clang-format libclang-rt-14-dev valgrind python3 dosbox nasm jq)
case "$task" in
  demo) packages=("${demo_packages[@]}") ;;
  package) packages=("${demo_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${demo_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [demo|package|test]" >&2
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
