#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: exactly the files of
# installed_files.txt, programs that run, manual pages that render cleanly and cover what an
# operator looks up, never an export tool stand-in among the programs, and examples whose first
# run, as zantex(1) shows it, works for a user who is not root.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
. "$source/tests/install/common.sh"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# Readable for the user the first run runs as.
chmod 755 "$prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null

installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
if [ "$installed" != "$(expected_files)" ]; then
    fail "installed files differ from the table:"
    diff <(expected_files) <(echo "$installed") >&2 || true
fi

for program in "$prefix"/bin/*; do
    [ -x "$program" ] || fail "$program is not executable"
    # The stand-ins answer for UTIEXPRT in the tests and the examples; neither may take the
    # real bridge's place on PATH.
    for standin in "$source/tools/UTIEXPRT" "$source/packaging/examples/export-tool/UTIEXPRT"; do
        cmp -s "$program" "$standin" && fail "$program is the export tool stand-in $standin"
    done
done
version=$("$prefix/bin/zantex" --version) || fail "the installed zantex --version failed"
[ "$version" = "$("$build/zantex" --version)" ] || fail "the installed zantex is not the built one: $version"

for page in "$prefix"/share/man/man1/*.1.gz; do check_man_page "$page"; done

# zantex(1) has the sections an operator looks for, and every setting the program reads: those
# of the README's settings table and every ZANTEX_ name in the program's own code.
page="$prefix/share/man/man1/zantex.1.gz"
rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS SWITCHES OPTIONS MODES ENVIRONMENT "EXIT STATUS" FILES EXAMPLES; do
    grep -qx "$section" <<<"$rendered" || fail "zantex(1) has no $section section"
done
environment=$(sed -n '/^ENVIRONMENT$/,/^EXIT STATUS$/p' <<<"$rendered")
settings=$( (sed -n '/^## Settings$/,/^##/s/^| `\([A-Z_]*\)` |.*/\1/p' "$source/README.md"
             grep -rhoE '"ZANTEX_[A-Z_]+"' "$source"/{app,console,fileio,msgs,users,dosbox} | tr -d '"') | sort -u)
[ -n "$settings" ] || fail "no settings found in the README and the code"
for setting in $settings; do
    grep -qE "^ {7}$setting( |\$)" <<<"$environment" || fail "zantex(1) does not describe $setting"
done

check_first_run "$page" "$prefix/share/doc/zantex" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/ PATH="$prefix/bin:$PATH"
# Run by its full path from a prefix that is not on PATH, zantex finds the bridge installed
# beside it; an operator's own UTIEXPRT on PATH still comes first.
standin="$build/dosbox/testtool/UTIEXPRT.COM"
if [ -f "$standin" ] && PATH=/usr/bin:/bin command -v dosbox >/dev/null; then
    work="$prefix/work"
    mkdir -p "$work/wc30/EXPORT" "$work/tmp" "$work/own"
    cp "$standin" "$work/wc30/UTIEXPRT.COM"
    "$build/tools/mkexport" "$source/sample/conference.desc" "$work/wc30/EXPORT/CONF1.TXT"
    run_installed() {
        (cd "$work" && env PATH="$1" TMPDIR="$work/tmp" ZANTEX_STRICT_EXIT=1 \
            "$prefix/bin/zantex" "/MSGS;$work/wc30;1;$2" </dev/null >"$work/out" 2>"$work/err")
    }
    run_installed /usr/bin:/bin MSGS || fail "the installed zantex did not run the bridge beside it: $(cat "$work/err")"
    [ "$(stat -c %s "$work/MSGS")" -gt 128 ] && "$prefix/bin/zantex-inspect" --check cvnmsgs "$work/MSGS" >/dev/null ||
        fail "the base made through the installed bridge holds no messages or does not check"
    printf '#!/bin/sh\necho "the operator'"'"'s own" >&2\nexit 3\n' >"$work/own/UTIEXPRT"
    chmod +x "$work/own/UTIEXPRT"
    run_installed "$work/own:/usr/bin:/bin" MSGS2 || true
    grep -qx "zantex: UTIEXPRT exited with status 3: the operator's own" "$work/err" ||
        fail "the operator's own UTIEXPRT did not come first: $(cat "$work/err")"
    # The preview of zantex(1), run as the page shows it, with this BBS drive for /srv/bbs/c.
    preview=$(MANWIDTH=200 man -l "$page" 2>/dev/null |
        sed -n '/^ *mkdir preview/,/zantex-inspect wcexport/p' | sed 's/^ *//')
    [ -n "$preview" ] || fail "zantex(1) shows no preview of a conference"
    mkdir -p "$work/bbs"
    cp -R "$work/wc30" "$work/bbs/WC30"
    if output=$(cd "$work" && env PATH="$prefix/bin:/usr/bin:/bin" TMPDIR="$work/tmp" \
                    sh -c "set -e; ${preview//\/srv\/bbs\/c/$work/bbs}" 2>&1); then
        grep -q '^12 messages to write; ' <<<"$output" || fail "the preview does not list the conference: $output"
    else
        fail "the preview of zantex(1) failed: $output"
    fi
else
    echo "the bridge run is left out: no DOS stand-in (nasm) or no dosbox (scripts/setup.sh installs both)" >&2
fi
finish
