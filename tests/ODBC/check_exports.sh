#!/bin/sh
# check_exports.sh LIBRARY EXPORT_LIST: the library's dynamic symbol table
# holds exactly the listed functions, each also under libltdl's module name
# ("<file name up to its last dot, other than letters and digits made
# _>_LTX_<function>"): every one of them is defined and exported, and nothing
# else leaves the library.
set -eu
library=$1
list=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

module=$(basename "$library" | sed -e 's/\.[^.]*$//' -e 's/[^A-Za-z0-9]/_/g')
grep '^SQL' "$list" | sed -e 'p' -e "s/^/${module}_LTX_/" | sort -u > "$work/listed"
nm -D --defined-only "$library" | awk '{ print $NF }' | sed 's/@.*//' | sort -u > "$work/exported"

status=0
if ! cmp -s "$work/listed" "$work/exported"; then
    echo "exported symbols differ from the listed functions (< listed only, > exported only):" >&2
    diff "$work/listed" "$work/exported" >&2 || true
    status=1
fi
echo "exported: $(wc -l < "$work/exported") symbols"
exit $status
