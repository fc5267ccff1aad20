#!/bin/sh
# check_exports.sh LIBRARY EXPORT_LIST: the library's dynamic symbol table
# holds exactly the listed functions: every one of them is defined and
# exported, and nothing else leaves the library.
set -eu
library=$1
list=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

grep '^SQL' "$list" | sort -u > "$work/listed"
nm -D --defined-only "$library" | awk '{ print $NF }' | sed 's/@.*//' | sort -u > "$work/exported"

status=0
if ! cmp -s "$work/listed" "$work/exported"; then
    echo "exported symbols differ from the listed functions (< listed only, > exported only):" >&2
    diff "$work/listed" "$work/exported" >&2 || true
    status=1
fi
echo "exported: $(wc -l < "$work/exported") functions"
exit $status
