# Shared by the install and package tests: the table of installed files, failure reports.
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The rows of installed_files.txt, sorted, comments and blank lines left out.
expected_files() {
    grep -v -e '^#' -e '^[[:space:]]*$' "$(dirname "${BASH_SOURCE[0]}")/installed_files.txt" | sort
}

# A manual page renders with no warning at all from groff (-ww: every warning). Pages are
# installed compressed.
check_man_page() {
    local page=$1 warnings
    if ! warnings=$(zcat -f "$page" | groff -man -ww -z 2>&1) || [ -n "$warnings" ]; then
        fail "$page does not render cleanly: $warnings"
    fi
}

# Makes the Debian package of BUILD_DIR in WORK_DIR with cpack and prints its path; the output of
# cpack goes to WORK_DIR/cpack.log.
make_package() {
    local build=$1 work=$2 packages
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
        cat "$work/cpack.log" >&2
        return 1
    }
    packages=("$work"/*.deb)
    [ ${#packages[@]} -eq 1 ] || { echo "cpack made ${#packages[@]} packages" >&2; return 1; }
    echo "${packages[0]}"
}

# lintian finds neither an error nor a warning in the package (it shows its tags of every level).
check_lintian() {
    local deb=$1 report
    command -v lintian >/dev/null || { fail "lintian is not installed (scripts/setup.sh package)"; return; }
    if ! report=$(lintian --info --display-level '>=info' --fail-on error,warning "$deb" 2>&1); then
        fail "lintian finds faults in ${deb##*/}: $report"
    fi
}

# The first run of zantex(1)'s EXAMPLES, run as the page shows it, with DOCDIR in place of
# /usr/share/doc/zantex, by the command that the remaining arguments start (which gives the
# user, the root and PATH); then what it made is checked with zantex-inspect.
check_first_run() {
    local page=$1 docdir=$2 commands output
    shift 2
    commands=$(MANWIDTH=200 man -l "$page" 2>/dev/null |
        sed -n '/^ *cd "\$(mktemp -d)"$/,/zantex-inspect --check cvnmsgs/p' | sed 's/^ *//')
    [ -n "$commands" ] || { fail "zantex(1) shows no first run in EXAMPLES"; return; }
    commands=${commands//\/usr\/share\/doc\/zantex/$docdir}
    # The folder the run made (mktemp's) is removed afterwards, whatever happened.
    local cleanup='d=$PWD; case $d in "${TMPDIR:-/tmp}"/tmp.?*) cd / && rm -rf "$d" ;; esac'
    if ! output=$("$@" sh -c "set -e; trap '$cleanup' EXIT
$commands
tr -d '\r\f' < LEVEL.TXT
zantex-inspect cvnusers USERS | tail -1
zantex-inspect cvnmsgs MSGS | tail -1" 2>&1); then
        fail "the first run of zantex(1) failed: $output"
        return
    fi
    # Eleven named users and the sysop, four profiles, twelve messages, both checks clean.
    local expected
    for expected in '12 records of 400 bytes: the sysop record and 11 users' \
                    '12 messages in 28 blocks of 128 bytes'; do
        grep -qxF "$expected" <<<"$output" || fail "the first run did not give '$expected': $output"
    done
    [ "$(grep -c '^0 errors, ' <<<"$output")" -eq 2 ] || fail "the first run's files do not check clean: $output"
    local level=1 profile
    for profile in SYSOP NORMAL GUEST VISITOR; do
        grep -qE "^ +$profile +- +$level\$" <<<"$output" || fail "the level report lacks $profile as $level: $output"
        level=$((level + 1))
    done
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
