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

# A manual page renders with no warning at all from groff (-ww: every warning).
check_man_page() {
    local page=$1 warnings
    if ! warnings=$(groff -man -ww -z "$page" 2>&1) || [ -n "$warnings" ]; then
        fail "$page does not render cleanly: $warnings"
    fi
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
