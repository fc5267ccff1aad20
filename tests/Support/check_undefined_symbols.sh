#!/usr/bin/env bash
# Lists the symbols of the project's own namespace that a static library uses
# but does not define, and fails when one is not in the allowed list (one
# demangled symbol a line; '#' starts a comment). Symbols that another layer
# defines are listed there with the reason.
#
#   check_undefined_symbols.sh <library.a> <allowed-list>
set -euo pipefail

library=$1
allowed=$2

undefined=$(mktemp)
defined=$(mktemp)
trap 'rm -f "$undefined" "$defined"' EXIT

nm -C --undefined-only "$library" 2>/dev/null | sed -n 's/^ *U //p' | sed 's/\[abi:cxx11\]//g' | { grep '^Tavro::' || true; } | sort -u > "$undefined"
nm -C --defined-only "$library" 2>/dev/null | sed -n 's/^[0-9a-f]* [A-Za-z] //p' | sed 's/\[abi:cxx11\]//g' | { grep '^Tavro::' || true; } | sort -u > "$defined"

missing=$(comm -23 "$undefined" "$defined")
unexpected=$(comm -23 <(printf '%s\n' "$missing" | sed '/^$/d' | sort -u) \
                      <(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' "$allowed" | sort -u))

echo "Used but not defined in $(basename "$library"):"
printf '%s\n' "$missing" | sed '/^$/d; s/^/  /'
if [ -n "$unexpected" ]; then
    echo "Not in the allowed list:"
    printf '%s\n' "$unexpected" | sed 's/^/  /'
    exit 1
fi
