#!/bin/sh
# turkish_locale.sh COMMAND [ARGUMENT...]: runs the command under
# LANG=LC_ALL=tr_TR.UTF-8, where the C library and ICU fold 'i' to U+0130 and
# 'I' to U+0131. An installed tr_TR.UTF-8 is used; otherwise it is compiled
# with localedef into a directory of its own, named by LOCPATH, and removed
# afterwards. FERROW_LOCALE_UNDER_TEST names the locale for the scripts it
# runs, which then keep it instead of their own "C.UTF-8". Without the locale
# the run is skipped (77) loudly, except in CI (CI set), where it fails.
set -eu
name=tr_TR.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Whether the C library under the locale upper-cases 'i' to U+0130.
turkic() {
    LC_ALL=$name /usr/bin/python3 -c 'import ctypes, locale, sys
locale.setlocale(locale.LC_ALL, "")
sys.exit(0 if ctypes.CDLL(None).towupper(0x69) == 0x130 else 1)' 2>/dev/null
}

if ! turkic; then
    LOCPATH=$work
    export LOCPATH
    if ! command -v localedef >/dev/null 2>&1 || ! localedef -i tr_TR -f UTF-8 "$work/$name" >/dev/null 2>&1 ||
        ! turkic; then
        echo "SKIPPED: the locale $name is not installed and localedef could not build it (package locales)" >&2
        if [ -n "${CI:-}" ]; then
            exit 1
        fi
        exit 77
    fi
fi
LANG=$name LC_ALL=$name FERROW_LOCALE_UNDER_TEST=$name
export LANG LC_ALL FERROW_LOCALE_UNDER_TEST
status=0
"$@" || status=$?
exit $status
