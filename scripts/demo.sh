#!/usr/bin/env bash
# Builds the program and converts the bundled sample data (a Wildcat! user file and one
# conference) into a fresh output folder, answering the report prompt with LEVEL.TXT.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
./scripts/setup.sh demo
# Only what the demo runs: the program, the inspector and the two fixture tools. A fresh build folder is set up
# without the test suite (so GoogleTest is not needed); one set up by the test script keeps it.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTEX_TESTS=OFF >/dev/null
fi
cmake --build build -j "$(nproc)" --target zantex zantex-inspect mkusers mkexport

out="$root/build/demo"
rm -rf "$out"
mkdir -p "$out/wildcat/export" "$out/corvane"
build/tools/mkusers sample/users.txt "$out/wildcat/USERS"
build/tools/mkexport sample/conference.desc "$out/wildcat/export/conf1.txt"

# The stand-in export tool in tools/ plays UTIEXPRT; the run happens in the Corvane folder so
# that utimsgs.txt and the report land there.
cd "$out/corvane"
printf 'LEVEL.TXT\n' | PATH="$root/tools:$PATH" "$root/build/zantex" \
  "/USERS;../wildcat/USERS;USERS" "/MSGS;../wildcat;1;MESSAGES"

echo
echo "Converted user file:   $out/corvane/USERS ($(stat -c %s USERS) bytes)"
echo "Level report:          $out/corvane/LEVEL.TXT"
echo "Converted message base: $out/corvane/MESSAGES ($(stat -c %s MESSAGES) bytes)"

# What arrived, through zantex-inspect: the level report, then the start of each converted file.
inspect="$root/build/zantex-inspect"
echo; tr -d '\r\f' < LEVEL.TXT
echo; "$inspect" cvnusers USERS | sed -n '1,6p;$p'
echo; "$inspect" cvnmsgs MESSAGES | sed -n '1,7p;$p'
echo; echo "Check of both files: $("$inspect" --check cvnusers USERS | tail -1); $("$inspect" --check cvnmsgs MESSAGES | tail -1)"
