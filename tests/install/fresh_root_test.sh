#!/usr/bin/env bash
# The Debian package on a machine that has nothing else. Makes the package of BUILD_DIR and checks
# it with lintian, then makes a minimal Debian root with mmdebstrap from the package sources this
# machine uses and there installs the package with apt, first without its Recommends, then with
# them (dosbox). Each time, as a user who is not root: --help and --version of every program, each
# manual page rendered by man, the first run of zantex(1)'s EXAMPLES checked with zantex-inspect
# and, with dosbox, a conversion through the installed DOSBox bridge of the DOS stand-in of the
# tests (when BUILD_DIR holds it). Then the package is purged, and none of its files may be left.
# The root lives only while mmdebstrap runs (which mounts and unmounts what it needs).
# Usage: fresh_root_test.sh BUILD_DIR SOURCE_DIR     (as root, with the network; scripts/setup.sh package)
set -euo pipefail

# Inside the root: run by mmdebstrap as a customize hook, with the root's folder.
in_root() {
    local root=$1 deb=$2 standin=$3
    cp "$deb" "$root/tmp/zantex.deb"
    for recommends in no yes; do
        install_in_root "$root" "$recommends"
        check_programs "$root"
        check_first_run "$root/usr/share/man/man1/zantex.1.gz" /usr/share/doc/zantex as_user "$root"
        if [ "$recommends" = yes ] && [ -f "$standin" ]; then check_bridge "$root" "$standin"; fi
        purge_in_root "$root"
    done
    rm -f "$root/tmp/zantex.deb"
    finish
}

# A command in the root as nobody, with a bare environment.
as_user() {
    local root=$1
    shift
    chroot "$root" setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i HOME=/tmp PATH=/usr/bin:/bin TMPDIR=/tmp "$@"
}

install_in_root() {
    local root=$1 recommends=$2 option=--no-install-recommends state
    [ "$recommends" = yes ] && option=--install-recommends
    echo "installing the package with apt ($option)"
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$option" /tmp/zantex.deb \
        >"$root/tmp/apt.log" 2>&1 || { cat "$root/tmp/apt.log" >&2; fail "apt-get install $option of the package failed"; finish; }
    state=$(chroot "$root" dpkg-query -W -f='${db:Status-Status}' dosbox 2>/dev/null) || state=""
    if [ "$recommends" = yes ]; then
        [ "$state" = installed ] || fail "the Recommends did not bring dosbox"
    else
        [ "$state" != installed ] || fail "dosbox was installed without the Recommends"
    fi
}

check_programs() {
    local root=$1 program output page warnings
    echo "as nobody: --help, --version, the manual pages, the first run of zantex(1)"
    [ "$(as_user "$root" zantex --version | awk '{print $1, $2}')" = "ZANTEX 1.02" ] || fail "zantex --version"
    [ "$(as_user "$root" zantex-inspect --version)" = "zantex-inspect 1.02" ] || fail "zantex-inspect --version"
    for program in zantex zantex-inspect UTIEXPRT; do
        output=$(as_user "$root" "$program" --help) || fail "$program --help exits with $?"
        grep -qi '^usage:' <<<"$output" || fail "$program --help shows no usage: $output"
    done
    for page in zantex zantex-inspect UTIEXPRT; do
        # man finds the page by its name and renders it; groff's warnings go to standard error.
        if ! warnings=$(as_user "$root" env MANWIDTH=80 man --warnings=w "$page" 2>&1 >/dev/null) || [ -n "$warnings" ]; then
            fail "man $page in the fresh root: $warnings"
        fi
        as_user "$root" env MANWIDTH=80 man "$page" 2>/dev/null | grep -qx 'NAME' || fail "man $page shows no NAME"
    done
}

# The real bridge with dosbox from the Recommends: the DOS stand-in exports the sample conference.
check_bridge() {
    local root=$1 standin=$2 home=$root/tmp/bridge-run output
    echo "as nobody: a conversion through the installed DOSBox bridge"
    mkdir -p "$home/wc/EXPORT"
    cp "$standin" "$home/wc/UTIEXPRT.COM"
    cp "$root/usr/share/doc/zantex/examples/wildcat/export/conf1.txt" "$home/wc/EXPORT/CONF1.TXT"
    chown -R nobody:nogroup "$home"
    if ! output=$(as_user "$root" sh -c 'cd /tmp/bridge-run && zantex "/MSGS;wc;1;MSGS" && zantex-inspect cvnmsgs MSGS | tail -1' 2>&1); then
        fail "the conversion through the DOSBox bridge failed: $output"
    fi
    grep -qxF '12 messages in 28 blocks of 128 bytes' <<<"$output" || fail "the bridge's conversion: $output"
    rm -rf "$home"
}

purge_in_root() {
    local root=$1 files path
    files=$(chroot "$root" dpkg-query -L zantex)
    echo "purging the package"
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge --autoremove -y -qq zantex \
        >"$root/tmp/apt.log" 2>&1 || { cat "$root/tmp/apt.log" >&2; fail "apt-get purge failed"; }
    while IFS= read -r path; do
        [ -n "$path" ] && [ "${path#/.}" = "$path" ] || continue
        if [ -e "$root$path" ] && [ ! -d "$root$path" ]; then fail "the purge left $path"; fi
    done <<<"$files"
    [ ! -e "$root/usr/share/doc/zantex" ] || fail "the purge left /usr/share/doc/zantex"
    [ -z "$(find "$root/var/lib/dpkg/info" -name 'zantex.*')" ] || fail "the purge left dpkg's records of zantex"
    chroot "$root" dpkg-query -W -f='${db:Status-Status}' zantex 2>/dev/null | grep -q '^installed$' &&
        fail "zantex is still installed after the purge"
    return 0
}

if [ "${1:-}" = --in-root ]; then
    . "$(dirname "$0")/common.sh"
    in_root "$2" "$3" "$4"
    exit 0
fi

build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
. "$source/tests/install/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

deb=$(make_package "$build" "$work") || { fail "cpack failed"; finish; }
check_lintian "$deb"

# The package sources this machine uses: its sources.list and the lists of sources.list.d.
sources=()
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] && grep -q '^[^#[:space:]]' "$list" && sources+=("$list")
done
[ ${#sources[@]} -gt 0 ] || { fail "this machine has no package sources"; finish; }
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

echo "making a minimal $suite root from ${sources[*]}"
mmdebstrap --quiet --variant=minbase --include=man-db \
    --customize-hook="\"$source/tests/install/fresh_root_test.sh\" --in-root \"\$1\" \"$deb\" \"$build/dosbox/testtool/UTIEXPRT.COM\"" \
    "$suite" /dev/null "${sources[@]}" || fail "the checks in the fresh root failed (above)"
finish
