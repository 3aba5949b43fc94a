#!/usr/bin/env bash
# Every test file tests the header it is named after (tests/X/NameTest.cpp tests X/Name.h), or its first
# line names the header it tests first ("// Tests engine/FileConversion.h against crashes and races.").
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
while IFS= read -r test; do
    header=${test#tests/}
    header=${header%Test.cpp}.h
    [ -f "$header" ] && continue
    named=$(head -n 1 "$test" | sed -n 's|^// Tests \([A-Za-z0-9_/]*\.h\).*|\1|p')
    if [ -z "$named" ] || [ ! -f "$named" ]; then
        echo "$test: tests no $header and names no header it tests in its first line" >&2
        status=1
    fi
done < <(git ls-files 'tests/*Test.cpp')
exit $status
