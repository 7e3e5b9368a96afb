#!/usr/bin/env bash
# Makes the Debian package with cpack and checks it: exactly the files of installed_files.txt
# under usr/, the version of the program's banner, Depends naming the package of every library
# the program links, Recommends dosbox, and a program that runs from the package.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
. "$source/tests/install/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
    finish
}
packages=("$work"/*.deb)
[ ${#packages[@]} -eq 1 ] || fail "cpack made ${#packages[@]} packages"
deb=${packages[0]}

contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort)
if [ "$contents" != "$(expected_files)" ]; then
    fail "the package's files differ from the table:"
    diff <(expected_files) <(echo "$contents") >&2 || true
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zantex ] || fail "Package is $(field Package)"
# "ZANTEX 1.02 -> ..." gives the version the package must carry.
banner_version=$("$build/zantex" --version | awk '{print $2}')
[ "$(field Version)" = "$banner_version" ] || fail "Version $(field Version), the banner says $banner_version"
[ "$(field Recommends)" = dosbox ] || fail "Recommends is '$(field Recommends)'"

dpkg-deb -x "$deb" "$work/root"

# Every library a packaged program loads comes from a package that Depends names.
depends=$(field Depends)
for program in "$work"/root/usr/bin/*; do
    [ "$(head -c 4 "$program")" = $'\x7fELF' ] || continue  # scripts load no libraries
    for library in $(ldd "$program" | awk '$3 ~ /^\// {print $3} $1 ~ /^\// {print $1}'); do
        owner=$(dpkg -S "$(readlink -f "$library")" 2>/dev/null | head -1 | cut -d: -f1) || true
        [ -n "$owner" ] || owner=$(dpkg -S "$library" 2>/dev/null | head -1 | cut -d: -f1) || true
        [ -n "$owner" ] || { fail "no package owns $library"; continue; }
        # Depends reads "name (>= version), name, ...": compare whole names.
        sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends" | grep -qxF "$owner" ||
            fail "Depends ($depends) lacks $owner for $library of ${program##*/}"
    done
done

[ "$("$work/root/usr/bin/zantex" --version | awk '{print $2}')" = "$banner_version" ] ||
    fail "the packaged zantex does not run"
for page in "$work"/root/usr/share/man/man1/*.1; do check_man_page "$page"; done
finish
