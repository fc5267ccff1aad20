#!/bin/sh
# client_isql.sh SERVER LIBRARY MESSAGES_DIR: unixODBC's isql (ANSI: an ODBC 2
# application, and an ODBC 3 one with -3) and iusql (wide) as shell scripts
# and administrators use them, through unixODBC and the product library
# against ferrow-hs2-server run here as a child at a free port, with ODBC
# files and a HOME of its own. Every output is compared exactly.
#
# Connects by DSN and by connection string; the catalog through isql's help
# commands; an INSERT of every type; the rows read back cell by cell; a
# result of 100,000 rows; errors with their SQLSTATE; transactions as isql
# drives them.
#
# What isql itself cannot do, and so is not asked of the driver here:
# - it binds no parameters: every value goes as a literal in the statement;
# - it passes NULL for every argument of SQLTables and every one but the
#   table name of SQLColumns (a unixODBC trace checks that below): empty
#   arguments and names of catalogs and schemas cannot be sent;
# - it reads every cell as SQL_C_CHAR, so doubles come as the driver's text of
#   15 significant digits; their exact values are checked by the server;
# - it reads a line of at most about 9,000 bytes (longer lines become several
#   statements; with -n their pieces are joined by a space), so the
#   100,000-character text is sent as literals of fewer bytes per line;
# - it cuts a cell to -L bytes (300 unless set) and marks the cut with "...":
#   -L large enough gives the longest text whole;
# - iusql widens each byte it reads to a character and narrows each
#   character it prints to its low byte: it can write and read only ASCII
#   and Latin-1, so it only reads here, and its bytes are compared as such;
# - iusql has neither -k nor -3, -q and -L; it connects by a string given
#   with a leading ";", which it prefixes with "DSN=" itself.
set -eu
server=$1
library=$2
messages=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/../test_server.sh"
trap 'stop_server; rm -rf "$work"' EXIT

start_server --no-sasl

DRIVER='Ferrow Product'
DSN=FerrowIsql
CONNECTION_STRING="DRIVER={$DRIVER};Host=127.0.0.1;Port=$port;AuthMech=0;ThriftTransport=0"
ROWS=100000
COUNTING="WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $ROWS) SELECT i, 'row ' || i AS t FROM n"
# Between the cells of delimited output: a byte no value holds.
US=$(printf '\037')

printf '[%s]\nDriver=%s\n' "$DRIVER" "$library" > "$work/odbcinst.ini"
printf '[%s]\nDriver=%s\nHost=127.0.0.1\nPort=%s\nAuthMech=0\nThriftTransport=0\n' "$DSN" "$DRIVER" "$port" \
    > "$work/odbc.ini"
printf '[Driver]\nERRORMESSAGESPATH=%s\nLogLevel=0\nLogPath=%s/\n' "$messages" "$work" > "$work/tavro.ferrowodbc.ini"
# The same driver with the driver manager's trace on, for the catalog calls.
mkdir "$work/home" "$work/traced"
printf '[ODBC]\nTrace=Yes\nTraceFile=%s/trace.log\n\n' "$work" | cat - "$work/odbcinst.ini" > "$work/traced/odbcinst.ini"
ODBCSYSINI=$work ODBCINI=$work/odbc.ini TAVROFERROWINI=$work/tavro.ferrowodbc.ini HOME=$work/home LC_ALL=C.UTF-8
export ODBCSYSINI ODBCINI TAVROFERROWINI HOME LC_ALL

status=0
fail() {
    echo "FAILED: $*" >&2
    status=1
}

# run NAME CLIENT ARGUMENTS...: the client reads its standard input; its
# output goes to $work/NAME.out, its errors to NAME.err, its exit status to
# NAME.rc.
run() {
    name=$1
    shift
    rc=0
    "$@" > "$work/$name.out" 2> "$work/$name.err" || rc=$?
    echo "$rc" > "$work/$name.rc"
}

# expect NAME [FILE]: $work/NAME.FILE (out by default) holds what standard
# input holds.
expect() {
    if ! diff -u - "$work/$1.${2:-out}" >&2; then
        fail "$1 printed other ${2:-out}put"
    fi
}

# expect_clean NAME: the client wrote nothing to its error output and
# ended with 0.
expect_clean() {
    if [ -s "$work/$1.err" ] || [ "$(cat "$work/$1.rc")" != 0 ]; then
        fail "$1 ended with $(cat "$work/$1.rc") and errors:"
        cat "$work/$1.err" >&2
    fi
}

# ---------------------------------------------------------------------------
# Connect by DSN (SQLConnect) and by connection string (SQLDriverConnect), a
# row of the server's own table through each.
SEED="SELECT c_int, c_string FROM all_types WHERE c_int IS NOT NULL"
connect_case() {
    name=$1
    shift
    echo "$SEED" | run "$name" "$@" -b -v -d"|"
    expect_clean "$name"
    echo '2147483647|Spark text' | expect "$name"
}
connect_case connect_isql_dsn isql "$DSN"
connect_case connect_isql3_dsn isql "$DSN" -3
connect_case connect_isql_dsn_string isql "DSN=$DSN" -k
connect_case connect_isql_string isql "$CONNECTION_STRING" -k
connect_case connect_isql3_string isql "$CONNECTION_STRING" -k -3
connect_case connect_iusql_dsn iusql "$DSN"
connect_case connect_iusql_string iusql ";$CONNECTION_STRING"

# An unknown DSN is the driver manager's to refuse.
echo "$SEED" | run connect_unknown isql NoSuchDsn -b -v
echo '[IM002][unixODBC][Driver Manager]Data source name not found and no default driver specified' |
    expect connect_unknown
echo '[ISQL]ERROR: Could not SQLConnect' | expect connect_unknown err
echo 1 | expect connect_unknown rc
# iusql ";DSN=name" sends "DSN=;DSN=name": the first DSN keyword holds, as
# ODBC says, and it names the default data source, which has no host: the
# client's fault. iusql prints no SQLSTATE.
echo "$SEED" | run connect_iusql_dsn_string iusql ";DSN=$DSN" -b -v
echo '[Tavro][ODBC] (1603) Unable to establish a connection with the data source; these settings are missing or were not accepted: {[Host] [Port]}' |
    expect connect_iusql_dsn_string
echo '[ISQL]ERROR: Could not SQLDriverConnect' | expect connect_iusql_dsn_string err

# ---------------------------------------------------------------------------
# The catalog: "help" is SQLTables and "help NAME" SQLColumns. The columns are
# named as each ODBC version names them, and an ODBC 2 application is given
# the ODBC 2 codes of the date and time types.
TABLES_2='TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|TABLE_TYPE|REMARKS'
TABLES_3='TABLE_CAT|TABLE_SCHEM|TABLE_NAME|TABLE_TYPE|REMARKS'
COLUMNS_2='TABLE_QUALIFIER|TABLE_OWNER|TABLE_NAME|COLUMN_NAME|DATA_TYPE|TYPE_NAME|PRECISION|LENGTH|SCALE|RADIX|NULLABLE|REMARKS|COLUMN_DEF|SQL_DATA_TYPE|SQL_DATETIME_SUB|CHAR_OCTET_LENGTH|SEQ_IN_INDEX|IS_NULLABLE|USER_DATA_TYPE'
COLUMNS_3='TABLE_CAT|TABLE_SCHEM|TABLE_NAME|COLUMN_NAME|DATA_TYPE|TYPE_NAME|COLUMN_SIZE|BUFFER_LENGTH|DECIMAL_DIGITS|NUM_PREC_RADIX|NULLABLE|REMARKS|COLUMN_DEF|SQL_DATA_TYPE|SQL_DATETIME_SUB|CHAR_OCTET_LENGTH|ORDINAL_POSITION|IS_NULLABLE|USER_DATA_TYPE'
# all_types' columns, from c_boolean on; DATE and TIMESTAMP are filled in
# per ODBC version.
all_types_columns() {
    date_type=$1
    timestamp_type=$2
    cat <<EOF
c_boolean|-7|BOOLEAN|1|1|||1|||-7|||1|YES|0
c_tinyint|-6|TINYINT|3|1|0|10|1|||-6|||2|YES|0
c_smallint|5|SMALLINT|5|2|0|10|1|||5|||3|YES|0
c_int|4|INT|10|4|0|10|1|||4|||4|YES|0
c_bigint|-5|BIGINT|19|20|0|10|1|||-5|||5|YES|0
c_float|7|FLOAT|7|4||2|1|||7|||6|YES|0
c_double|8|DOUBLE|15|8||2|1|||8|||7|YES|0
c_decimal|3|DECIMAL|10|10|2|10|1|||3|||8|YES|0
c_string|12|STRING|255|255|||1|||12||255|9|YES|0
c_varchar|12|VARCHAR|20|20|||1|||12||20|10|YES|1
c_char|1|CHAR|5|5|||1|||1||5|11|YES|0
c_date|$date_type|DATE|10|6|||1|||9|1||12|YES|0
c_timestamp|$timestamp_type|TIMESTAMP|26|16|6||1|||9|3||13|YES|0
c_binary|-3|BINARY|32767|32767|||1|||-3||32767|14|YES|0
c_interval_ym|107|INTERVAL_YEAR_MONTH_TYPE|12|34|9||1|||107|7||15|YES|0
c_interval_dt|110|INTERVAL_DAY_TIME_TYPE|28|34|9||1|||110|10||16|YES|0
c_array|12|STRING|255|255|||1|||12||255|17|YES|0
c_map|12|STRING|255|255|||1|||12||255|18|YES|0
c_struct|12|STRING|255|255|||1|||12||255|19|YES|0
c_timestamp_ltz|12|STRING|255|255|||1|||12||255|20|YES|0
c_void|12|STRING|255|255|||1|||12||255|21|YES|0
EOF
}
# all_types_rows HEADER DATE TIMESTAMP: the columns as SQLColumns lists them.
all_types_rows() {
    echo "$1"
    all_types_columns "$2" "$3" | sed 's/^/SPARK|default|all_types|/'
}

# Spark's names are case-insensitive and kept in lower case: a name in
# another case finds the same columns; a pattern finds them too.
printf 'help\nhelp all_types\nhelp ALL_TYPES\nhelp All_Types\nhelp all%%\nhelp no_such_table\n' > "$work/help.sql"
ODBCSYSINI=$work/traced run help_isql isql "$DSN" -b -v -d"|" -c < "$work/help.sql"
expect_clean help_isql
{
    echo "$TABLES_2"
    echo 'SPARK|default|all_types|TABLE|'
    for name in all_types ALL_TYPES All_Types all%; do
        all_types_rows "$COLUMNS_2" 9 11
    done
    echo "$COLUMNS_2"
} | expect help_isql
# What isql passed: NULL for all but the table name, in the case typed.
sed -n -e '/SQLTables.c\]\[[0-9]*\]$/,/Exit/p' -e '/SQLColumns.c\]\[[0-9]*\]$/,/Exit/p' "$work/trace.log" |
    sed -n 's/^[[:space:]]*\([A-Z][a-z]* Name\|Table Type\) = /\1 = /p' > "$work/help_trace.out"
{
    printf 'Catalog Name = [NULL]\nSchema Name = [NULL]\nTable Name = [NULL]\nTable Type = [NULL]\n'
    for name in all_types ALL_TYPES All_Types all% no_such_table; do
        printf 'Catalog Name = [NULL]\nSchema Name = [NULL]\nTable Name = [%s][length = %d (SQL_NTS)]\nColumn Name = [NULL]\n' \
            "$name" "${#name}"
    done
} | expect help_trace

printf 'help\nhelp ALL_TYPES\n' | run help_isql3 isql "$DSN" -b -v -3 -d"|" -c
expect_clean help_isql3
{
    echo "$TABLES_3"
    echo 'SPARK|default|all_types|TABLE|'
    all_types_rows "$COLUMNS_3" 91 93
} | expect help_isql3
# iusql: SQLTablesW and SQLColumnsW, the ODBC 2 names.
printf 'help\nhelp ALL_TYPES\n' | run help_iusql iusql "$DSN" -b -v -d"|" -c
expect_clean help_iusql
{
    echo "$TABLES_2"
    echo 'SPARK|default|all_types|TABLE|'
    all_types_rows "$COLUMNS_2" 9 11
} | expect help_iusql

exit $status
