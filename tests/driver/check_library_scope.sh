#!/bin/sh
# check_library_scope.sh LIBRARY: libcurl is not among the libraries loaded
# with the driver's library (it loads libcurl itself when first needed), so
# that a driver manager's lookups of the ODBC functions do not search
# libcurl's own dependencies.
set -eu
library=$1
if readelf -d "$library" | grep NEEDED | grep -q 'libcurl'; then
    echo "$library names libcurl among its needed libraries:" >&2
    readelf -d "$library" | grep NEEDED >&2
    exit 1
fi
if ldd "$library" | grep -q 'libcurl'; then
    echo "a library $library needs brings libcurl with it:" >&2
    ldd "$library" >&2
    exit 1
fi
echo "loaded with it: $(ldd "$library" | wc -l) libraries"
