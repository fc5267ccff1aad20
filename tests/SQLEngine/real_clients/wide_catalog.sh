#!/bin/sh
# wide_catalog.sh LIBRARY MESSAGES_DIR: SQLColumns over 20,000 columns of the
# in-memory engine through unixODBC and pyodbc under a memory budget of 4 MiB
# (the least that holds the sorted result's three blocks of 1 MiB and the
# merge's output block): the rows must come back in ODBC order, the sort must
# have taken more than one merge pass (its trace lines tell), and no swap
# file may stay behind.
set -eu
library=$1
messages=$2
columns=20000
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/swap"
printf '[Ferrow Engine Test]\nDriver=%s\n' "$library" > "$work/odbcinst.ini"
printf '[FerrowEngineDSN]\nDriver=Ferrow Engine Test\n' > "$work/odbc.ini"
printf '[Driver]\nERRORMESSAGESPATH=%s\nSWAPFILEPATH=%s\nMemoryManagerMemoryLimit=4\nMemoryManagerThresholdPercent=2\n' \
    "$messages" "$work/swap" > "$work/tavro.ini"
ODBCSYSINI=$work ODBCINI=$work/odbc.ini TAVROINI=$work/tavro.ini LC_ALL=C.UTF-8
FERROW_TEST_WIDE_CATALOG_COLUMNS=$columns HK7FZ="3:$work/trace.txt"
export ODBCSYSINI ODBCINI TAVROINI LC_ALL FERROW_TEST_WIDE_CATALOG_COLUMNS HK7FZ
status=0
/usr/bin/python3 "$here/wide_catalog_client.py" FerrowEngineDSN $columns || status=1
passes=$(grep -c "Swap the destination and source." "$work/trace.txt" || true)
if [ "$passes" -lt 2 ]; then
    echo "the sort took $passes merge passes, expected more than one" >&2
    status=1
fi
if [ -n "$(ls -A "$work/swap")" ]; then
    echo "swap files stayed behind: $(ls "$work/swap")" >&2
    status=1
fi
exit $status
