#!/bin/sh
# hs1_end_to_end.sh SERVER LIBRARY MESSAGES_DIR: ferrow-hs2-server serves
# HiveServer1 (a child on 127.0.0.1 at a free port, started afresh for each
# Hive version it poses as); DSNs of SparkServerType=1 through unixODBC:
# - the seed table of every type, a row of values and a row of NULLs, at one
#   row per block, through isql and through pyodbc (hs1_pyodbc.py beside
#   this script), and a query over a missing table reaching both with the
#   server's message;
# - SQLPrepare, then the columns, before and after SQLExecute
#   (hs1_prepare.py), of a statement sent as written, with fast prepare off
#   and on, on Hive 0.13 (which knows no LIMIT 0 probe) and 1.2; the
#   server's record shows what preparing sent;
# - SQLTables and SQLColumns through isql and pyodbc on Hive 0.13.1 (SHOW
#   queries) and 1.2.1 (metastore calls), with the same lists;
# - a query through a server started with --hive-server-1 alone.
set -eu
server=$1
library=$2
messages=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/../test_server.sh"
trap 'stop_server; rm -rf "$work"' EXIT

printf '[Ferrow Product]\nDriver=%s\n' "$library" > "$work/odbcinst.ini"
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

# serve_hive VERSION: a new server posing as that Hive version, and the DSN
# HS1DSN on its port.
serve_hive() {
    start_server --hive-server-1 --no-sasl --print-calls --print-statements --profile hive \
        --set-row spark.sql.hive.version="$1"
    printf '[HS1DSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=%s\nSparkServerType=1\nAuthMech=0\nThriftTransport=0\nRowsFetchedPerBlock=1\n' \
        "$port" > "$work/odbc.ini"
}

# count PATTERN FILE: the lines of FILE that match.
count() {
    grep -c -- "$1" "$2" || true
}

# Rows of every type through isql and pyodbc.
serve_hive 0.13.1
printf 'SELECT * FROM all_types\n' |
    isql HS1DSN -v -b -d'|' > "$work/select.out" 2> "$work/select.err" || true
# One line of values and one of NULLs only: isql prints a NULL as nothing.
values=$(count '|' "$work/select.out")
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
fetches=$(count '^fetchN$' "$work/server.out")
[ "$fetches" -ge 6 ] || fail "the server saw $fetches fetchN calls" "$work/server.out"

# prepare VERSION FAST EXPECTED LIMIT_ZERO_RUNS: the prepare program's two
# lines must be EXPECTED; the statement runs once, its LIMIT 0 form as
# often as given.
query='SELECT c_int, c_string FROM all_types'
prepare() {
    serve_hive "$1"
    /usr/bin/python3 "$here/hs1_prepare.py" "DSN=HS1DSN;UseNativeQuery=1;FastSQLPrepare=$2" "$query" > "$work/prepare.out" 2>&1 ||
        fail "preparing on Hive $1 with FastSQLPrepare=$2 failed" "$work/prepare.out"
    stop_server
    [ "$(cat "$work/prepare.out")" = "$3" ] ||
        fail "Hive $1, FastSQLPrepare=$2: not the columns expected ($3)" "$work/prepare.out"
    runs=$(count "^Statement: $query\$" "$work/server.out")
    [ "$runs" = 1 ] || fail "Hive $1, FastSQLPrepare=$2: the statement ran $runs times" "$work/server.out"
    probes=$(count "^Statement: SELECT \* FROM ($query) LIMIT_ZERO LIMIT 0\$" "$work/server.out")
    [ "$probes" = "$4" ] || fail "Hive $1, FastSQLPrepare=$2: $probes LIMIT 0 queries, not $4" "$work/server.out"
}
described='executed 2 c_int 2'
# Off: preparing runs the statement, and executing reads that run.
prepare 0.13.1 0 "prepared 2 c_int
$described" 0
# On: nothing is asked before the execution.
prepare 0.13.1 1 "prepared 0 -
$described" 0
# From Hive 0.14 the LIMIT 0 form describes it, whatever fast prepare says.
prepare 1.2.1 0 "prepared 2 c_int
$described" 1
prepare 1.2.1 1 "prepared 2 c_int
$described" 1

# catalog VERSION ROAD_PATTERN OTHER_ROAD_PATTERN: SQLTables and SQLColumns
# through isql ("help", "help TABLE") and pyodbc; the server saw the calls of
# the road and none of the other.
catalog() {
    serve_hive "$1"
    printf 'help\n' | isql HS1DSN -v -b -d'|' > "$work/tables-$1.out" 2>&1 || true
    grep -q '^SPARK|default|all_types|TABLE|' "$work/tables-$1.out" ||
        fail "isql SQLTables on Hive $1 did not list all_types" "$work/tables-$1.out"
    printf 'help all_types\n' | isql HS1DSN -v -b -d'|' > "$work/columns-$1.out" 2>&1 || true
    grep -q '^SPARK|default|all_types|c_int|' "$work/columns-$1.out" ||
        fail "isql SQLColumns on Hive $1 did not list c_int" "$work/columns-$1.out"
    /usr/bin/python3 "$here/hs1_pyodbc.py" "DSN=HS1DSN" catalog > "$work/catalog-$1.out" 2>&1 ||
        fail "pyodbc's catalog functions on Hive $1 failed" "$work/catalog-$1.out"
    stop_server
    [ "$(count "$2" "$work/server.out")" -gt 0 ] || fail "Hive $1: no call matching $2" "$work/server.out"
    [ "$(count "$3" "$work/server.out")" = 0 ] || fail "Hive $1: a call matching $3" "$work/server.out"
}
catalog 0.13.1 '^Statement: SHOW TABLES FROM `default`$' '^get_all_tables$'
catalog 1.2.1 '^get_all_tables$' '^Statement: SHOW TABLES'
cmp -s "$work/catalog-0.13.1.out" "$work/catalog-1.2.1.out" ||
    fail "the two roads listed differently" "$work/catalog-0.13.1.out" "$work/catalog-1.2.1.out"

# --hive-server-1 with nothing else is a server the driver takes, over the
# framing its DSN asks for.
start_server --hive-server-1
printf '[HS1DSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=%s\nSparkServerType=1\nAuthMech=0\nThriftTransport=0\n' \
    "$port" > "$work/odbc.ini"
printf 'SELECT 40 + 2 AS answer\n' | isql HS1DSN -v -b -d'|' > "$work/default.out" 2>&1 || true
stop_server
grep -q '^42$' "$work/default.out" || fail "isql did not read 42 from the default HiveServer1" "$work/default.out"
exit $status
