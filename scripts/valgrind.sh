#!/usr/bin/env bash
# Runs the unit tests and real conversions (users and messages, in plain mode) under valgrind
# memcheck. Fails on any memory error or leak.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v valgrind >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq valgrind
fi
build=build-valgrind
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZANTEX_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target zantex zantex-inspect zantex_unit_tests mkusers mkexport >/dev/null

memcheck=(valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect,possible
          --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes)

echo "== unit tests under memcheck"
"${memcheck[@]}" "$build/zantex_unit_tests" --gtest_brief=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/mkusers" sample/users.txt "$work/WCUSERS"
mkdir -p "$work/WC/export"
"$build/tools/mkexport" sample/conference.desc "$work/WC/export/conf1.txt"

# A users and a messages conversion, a refused switch, a conference the tool cannot export
# (its error window is answered by a key), and a second users conversion with no report.
echo "== conversions under memcheck"
(
  cd "$work"
  printf 'REPORT\n\n\n' | PATH="$OLDPWD/tools:$PATH" "${memcheck[@]}" "$OLDPWD/$build/zantex" \
    '/USERS;WCUSERS;CVNUSERS' '/MSGS;WC;1;CVNMSGS' '/USERS;WCUSERS;CVNUSERS' '/MSGS;WC;2;NOEXPORT' \
    '/USERS;WCUSERS;SECOND' >output.txt 2>errors.txt
) || { cat "$work/errors.txt"; exit 1; }
if [ "$(grep -c 'Finished!' "$work/output.txt")" != 3 ] || ! grep -q 'Unable to initialize file' "$work/output.txt"; then
  echo "the conversions did not run as expected:"
  cat "$work/output.txt" "$work/errors.txt"
  exit 1
fi
# zantex-inspect in each mode over the sources and what the conversions made of them.
echo "== zantex-inspect under memcheck"
for file in "wcusers WCUSERS" "wcexport WC/export/conf1.txt" "cvnusers CVNUSERS" "cvnmsgs CVNMSGS"; do
  for mode in "" --json --check; do
    # shellcheck disable=SC2086  # kind and file are two words
    (cd "$work" && "${memcheck[@]}" "$OLDPWD/$build/zantex-inspect" $mode $file >/dev/null 2>inspect-errors.txt) \
      || { echo "zantex-inspect $mode $file:"; cat "$work/inspect-errors.txt"; exit 1; }
  done
done
echo "valgrind: no errors, no leaks"
