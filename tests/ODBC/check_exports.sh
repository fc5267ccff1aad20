#!/bin/sh
# check_exports.sh LIBRARY EXPORT_LIST: the library's dynamic symbol table
# holds exactly the listed functions that the library defines: nothing else
# leaves it, and nothing it defines of the list stays inside.
set -eu
library=$1
list=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

grep '^SQL' "$list" | sort -u > "$work/listed"
nm -D --defined-only "$library" | awk '{ print $NF }' | sed 's/@.*//' | sort -u > "$work/exported"
# Every function the library defines, exported or made local.
nm "$library" | awk '$2 ~ /^[Tt]$/ { print $3 }' | sort -u > "$work/defined"
comm -12 "$work/listed" "$work/defined" > "$work/expected"

status=0
if ! cmp -s "$work/expected" "$work/exported"; then
    echo "exported symbols differ from the listed functions the library defines:" >&2
    diff "$work/expected" "$work/exported" >&2 || true
    status=1
fi
echo "exported: $(tr '\n' ' ' < "$work/exported")"
exit $status
