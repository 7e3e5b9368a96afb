#!/usr/bin/env bash
# Installs the packages the build and the tests need, when they are missing.
set -euo pipefail
packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libncurses-dev tmux clang libclang-rt-14-dev valgrind python3 dosbox nasm jq)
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
