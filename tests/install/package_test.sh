#!/usr/bin/env bash
# Makes the Debian package with cpack and checks it: exactly the files of installed_files.txt
# under usr/, the version of the program's banner, Depends naming the package of every library
# the program links, Recommends dosbox, a program that runs from the package, nothing for
# lintian to find, and no package at all where dpkg-shlibdeps cannot be run.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
. "$source/tests/install/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

deb=$(make_package "$build" "$work") || { fail "cpack failed"; finish; }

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
for page in "$work"/root/usr/share/man/man1/*.1.gz; do check_man_page "$page"; done
check_lintian "$deb"

# Without dpkg-shlibdeps on PATH the package would have no Depends: cpack stops and says what to
# install instead of making one.
mkdir "$work/bare-path" "$work/without-shlibdeps"
if output=$(PATH="$work/bare-path" "$(command -v cpack)" -G DEB --config "$build/CPackConfig.cmake" \
        -B "$work/without-shlibdeps" 2>&1); then
    fail "cpack made a package without dpkg-shlibdeps"
fi
tr -s ' \n' '  ' <<<"$output" | grep -q "dpkg-shlibdeps (Debian package dpkg-dev)" ||
    fail "cpack without dpkg-shlibdeps does not name dpkg-dev: $output"
[ -z "$(find "$work/without-shlibdeps" -name '*.deb')" ] || fail "a package was made without dpkg-shlibdeps"
finish
