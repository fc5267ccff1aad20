#!/bin/sh
# hs1_end_to_end.sh SERVER LIBRARY MESSAGES_DIR: ferrow-hs2-server serves
# HiveServer1 (a child on 127.0.0.1 at a free port); a DSN of
# SparkServerType=1 fetching one row per block reads the seed table of every
# type, a row of values and a row of NULLs, through isql and through pyodbc
# (hs1_pyodbc.py beside this script), and a query over a missing table
# reaches both with the server's message.
set -eu
server=$1
library=$2
messages=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/../test_server.sh"
trap 'stop_server; rm -rf "$work"' EXIT

start_server --hive-server-1 --no-sasl --print-calls --profile hive --set-row spark.sql.hive.version=0.13.1

printf '[Ferrow Product]\nDriver=%s\n' "$library" > "$work/odbcinst.ini"
printf '[HS1DSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=%s\nSparkServerType=1\nAuthMech=0\nThriftTransport=0\nRowsFetchedPerBlock=1\n' \
    "$port" > "$work/odbc.ini"
printf '[Driver]\nERRORMESSAGESPATH=%s\nLogPath=%s/\n' "$messages" "$work" > "$work/tavro.ferrowodbc.ini"
ODBCSYSINI=$work ODBCINI=$work/odbc.ini TAVROFERROWINI=$work/tavro.ferrowodbc.ini LC_ALL=C.UTF-8
export ODBCSYSINI ODBCINI TAVROFERROWINI LC_ALL

status=0
fail() {
    echo "$1" >&2
    shift
    for file in "$@"; do
        echo "--- $file" >&2
        cat "$file" >&2
    done
    status=1
}

printf 'SELECT * FROM all_types\n' |
    isql HS1DSN -v -b -d'|' > "$work/select.out" 2> "$work/select.err" || true
# One line of values and one of NULLs only: isql prints a NULL as nothing.
values=$(grep -c '|' "$work/select.out" || true)
[ "$values" = 2 ] || fail "isql read $values rows, not 2" "$work/select.out" "$work/select.err"
grep -q '^|*$' "$work/select.out" || fail "isql read no row of NULLs" "$work/select.out"

printf 'SELECT * FROM no_such_table\n' |
    isql HS1DSN -v -b > "$work/missing.out" 2>&1 || true
grep -q 'no_such_table' "$work/missing.out" || fail "isql did not show the server's message" "$work/missing.out"

/usr/bin/python3 "$here/hs1_pyodbc.py" "DSN=HS1DSN" > "$work/pyodbc.out" 2>&1 ||
    fail "pyodbc failed" "$work/pyodbc.out"

stop_server
# Several batches: at one row per block, a fetchN for each row and the
# empty one that ends the result, for every SELECT of the seed table.
fetches=$(grep -c '^fetchN$' "$work/server.out" || true)
[ "$fetches" -ge 6 ] || fail "the server saw $fetches fetchN calls" "$work/server.out"
exit $status
