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
# A failure is marked in a file too: expect runs at the end of a pipeline,
# in a subshell of its own, whose status would be lost.
fail() {
    echo "FAILED: $*" >&2
    status=1
    : > "$work/failed"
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
        fail "$1.${2:-out} holds other lines"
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

# ---------------------------------------------------------------------------
# An INSERT of every type. isql binds no parameters: the values go as
# literals in the statement text, which the driver's engine reads and writes
# out for the server. The session runs with -n (statements end with ";"), so
# that the statement of the longest text spans lines.
#
# Non-ASCII in the Latin, Cyrillic and CJK ranges and beyond the BMP (four
# bytes in UTF-8, a surrogate pair in UTF-16): five characters, 14 bytes.
PIECE='é€ж語𝄞'
# pieces COUNT: the piece COUNT times.
pieces() {
    yes "$PIECE" | head -n "$1" | tr -d '\n'
}
pieces 60 > "$work/text300"
# 100,000 characters as 40 literals of 2,500 (7,000 bytes a line), joined by
# concat: 40 nested || would be 40 nested CONCAT calls, deeper than the test
# server's SQLite parser takes.
pieces 20000 > "$work/text100000"
{
    echo "CREATE TABLE isql_values (id INT, c_tiny TINYINT, c_small SMALLINT, c_int INT, c_big BIGINT, c_double DOUBLE, c_decimal DECIMAL(28,6), c_text STRING, c_date DATE, c_timestamp TIMESTAMP);"
    echo "INSERT INTO isql_values VALUES (1, -128, -32768, -2147483648, -9223372036854775808, 1.5, -1234567890123456789012.345678, '', DATE '2024-02-29', TIMESTAMP '2024-02-29 12:34:56.123456');"
    echo "INSERT INTO isql_values VALUES (2, 127, 32767, 2147483647, 9223372036854775807, -2.5e-300, 1234567890123456789012.345678, 'ü', DATE '1970-01-01', TIMESTAMP '1999-12-31 23:59:59');"
    echo "INSERT INTO isql_values VALUES (3, 0, 1, 2, 4294967296, 0.1, 0.000001, '$(cat "$work/text300")', DATE '0001-01-01', TIMESTAMP '2038-01-19 03:14:08.5');"
    echo "INSERT INTO isql_values VALUES (4, 1, 2, 3, -4294967297, 1.7976931348623157e308, 9999999999999999999999.999999, concat("
    line=$(pieces 500)
    i=1
    while [ $i -lt 40 ]; do
        echo "'$line',"
        i=$((i + 1))
    done
    echo "'$line'), DATE '9999-12-31', TIMESTAMP '1900-03-01 00:00:00.000001');"
    echo "INSERT INTO isql_values VALUES (5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
    # One character beyond the BMP.
    echo "INSERT INTO isql_values (id, c_text) VALUES (6, '𝄞');"
} > "$work/insert.sql"
run insert isql "$DSN" -b -v -n < "$work/insert.sql"
expect_clean insert
# The server counts no rows changed: isql prints -1 for each INSERT.
{ echo 'SQLRowCount returns 0'; yes 'SQLRowCount returns -1' | head -n 6; } | expect insert

# The rows read back cell by cell, one cell a line, by ODBC 2 and ODBC 3.
# -q quotes the text cells, so that an empty text is "" and NULL is nothing.
# The driver writes a decimal below 1 without a 0 before the point, a
# timestamp's fraction to the column's six digits and a double to 15
# significant digits (the largest double as 1.79769313486232e+308).
CELLS="SELECT id, c_tiny, c_small, c_int, c_big, c_double, c_decimal, c_date, c_timestamp, length(c_text), c_text FROM isql_values WHERE id <> 4 ORDER BY id"
# cells NAME: NAME's delimited rows, a line a cell, each named.
cells() {
    awk -F "$US" '
        BEGIN { split("id c_tiny c_small c_int c_big c_double c_decimal c_date c_timestamp length c_text", names, " ") }
        { for (i = 1; i <= NF; ++i) printf "%s %s: %s\n", $1, names[i], $i }' "$work/$1.out"
}
for client in isql isql3; do
    if [ $client = isql3 ]; then version=-3; else version=; fi
    echo "$CELLS" | run "cells_$client" isql "$DSN" -b -v $version -q -x0x1f -L1000
    expect_clean "cells_$client"
    cells "cells_$client" > "$work/cells_$client.cells"
    expect "cells_$client" cells <<EOF
1 id: 1
1 c_tiny: -128
1 c_small: -32768
1 c_int: -2147483648
1 c_big: -9223372036854775808
1 c_double: 1.5
1 c_decimal: -1234567890123456789012.345678
1 c_date: 2024-02-29
1 c_timestamp: 2024-02-29 12:34:56.123456
1 length: 0
1 c_text: ""
2 id: 2
2 c_tiny: 127
2 c_small: 32767
2 c_int: 2147483647
2 c_big: 9223372036854775807
2 c_double: -2.5e-300
2 c_decimal: 1234567890123456789012.345678
2 c_date: 1970-01-01
2 c_timestamp: 1999-12-31 23:59:59
2 length: 1
2 c_text: "ü"
3 id: 3
3 c_tiny: 0
3 c_small: 1
3 c_int: 2
3 c_big: 4294967296
3 c_double: 0.1
3 c_decimal: 0.000001
3 c_date: 0001-01-01
3 c_timestamp: 2038-01-19 03:14:08.500000
3 length: 300
3 c_text: "$(cat "$work/text300")"
5 id: 5
5 c_tiny: 
5 c_small: 
5 c_int: 
5 c_big: 
5 c_double: 
5 c_decimal: 
5 c_date: 
5 c_timestamp: 
5 length: 
5 c_text: 
6 id: 6
6 c_tiny: 
6 c_small: 
6 c_int: 
6 c_big: 
6 c_double: 
6 c_decimal: 
6 c_date: 
6 c_timestamp: 
6 length: 1
6 c_text: "𝄞"
EOF
done

# Row 4 but its text, which is read below.
echo "SELECT id, c_tiny, c_small, c_int, c_big, c_double, c_decimal, c_date, c_timestamp, length(c_text) FROM isql_values WHERE id = 4" |
    run cells_row4 isql "$DSN" -b -v -3 -x0x1f
expect_clean cells_row4
cells cells_row4 > "$work/cells_row4.cells"
expect cells_row4 cells <<EOF
4 id: 4
4 c_tiny: 1
4 c_small: 2
4 c_int: 3
4 c_big: -4294967297
4 c_double: 1.79769313486232e+308
4 c_decimal: 9999999999999999999999.999999
4 c_date: 9999-12-31
4 c_timestamp: 1900-03-01 00:00:00.000001
4 length: 100000
EOF
# The doubles as the server holds them: exactly the values written, the
# largest double too (its 15-digit text would read back as another number).
printf '%s\n' "SELECT id, c_double = 1.5, c_double = -2.5e-300, c_double = 0.1, c_double = 1.7976931348623157e308 FROM isql_values WHERE id <= 4 ORDER BY id" |
    run doubles isql "$DSN" -b -v -d"|"
expect_clean doubles
printf '1|1|0|0|0\n2|0|1|0|0\n3|0|0|1|0\n4|0|0|0|1\n' | expect doubles

# The long texts whole: -L gives isql's buffer room for the 280,000 bytes.
for id in 3 4; do
    echo "SELECT c_text FROM isql_values WHERE id = $id" | run "text$id" isql "$DSN" -b -v -L400000 -d"|"
    expect_clean "text$id"
done
{ cat "$work/text300"; echo; } | expect text3
{ cat "$work/text100000"; echo; } | expect text4
# With isql's own limit of 300 bytes the driver fills the buffer to its last
# byte (the 300-character text has 840) and says the value is longer; isql
# marks the cut with "...". The cut falls inside a character: the bytes are
# ODBC's to count.
echo "SELECT c_text FROM isql_values WHERE id = 3" | run text3_cut isql "$DSN" -b -v -d"|"
expect_clean text3_cut
{ head -c 300 "$work/text300"; echo '...'; } | expect text3_cut

# iusql reads the same rows through the wide functions, each character
# narrowed to its low byte by iusql: U+00FC shows as the Latin-1 byte FC,
# and "é€ж語𝄞" as the low bytes of E9 20AC 0436 8A9E D834 DD1E (the
# driver's surrogate pair for U+1D11E).
printf '%s\n' "SELECT id, c_big, c_decimal, c_timestamp, c_text FROM isql_values WHERE id IN (1, 2) ORDER BY id" \
    "SELECT substr(c_text, 1, 5) FROM isql_values WHERE id = 3" | run wide_cells iusql "$DSN" -b -v -d"|"
expect_clean wide_cells
od -An -tx1 -v "$work/wide_cells.out" | tr -s ' \n' '  ' > "$work/wide_cells.bytes"
{
    printf '1|-9223372036854775808|-1234567890123456789012.345678|2024-02-29 12:34:56.123456|\n'
    printf '2|9223372036854775807|1234567890123456789012.345678|1999-12-31 23:59:59|\374\n'
    printf '\351\254\066\236\064\036\n'
} | od -An -tx1 -v | tr -s ' \n' '  ' | expect wide_cells bytes

# ---------------------------------------------------------------------------
# A result of 100,000 rows, whole and in order, through each client.
seq "$ROWS" | awk '{ print $1 ",row " $1 }' > "$work/counting.expected"
for client in isql iusql; do
    echo "$COUNTING" | run "counting_$client" "$client" "$DSN" -b -v -d,
    expect_clean "counting_$client"
    expect "counting_$client" < "$work/counting.expected"
done
# Unlimited in the table form: isql counts the rows it fetched.
echo "$COUNTING" | run counting_table isql "$DSN" -b -v -m12
expect_clean counting_table
tail -n 3 "$work/counting_table.out" > "$work/counting_table.tail"
printf '+------------+-------------+\nSQLRowCount returns -1\n%s rows fetched\n' "$ROWS" | expect counting_table tail

# ---------------------------------------------------------------------------
# Errors with their SQLSTATE (isql -v prints it; iusql prints none), the
# session going on after each. A missing table is 42P01; a syntax error is
# refused by the driver's engine (42000, which an ODBC 2 application reads
# as 37000) and by the server, which the driver tries the text as written
# (42601). The engine's grammar has no reading of the text, so the driver
# gives the server's record, which names the cause, first and the engine's
# after it. A name in Latin and Cyrillic comes back in the
# message intact. (A character beyond the BMP would not: unixODBC converts
# a driver's wide messages for an ANSI application from UCS-2, and on a
# surrogate pair gives up and narrows the whole message byte by byte.)
printf '%s\n' "SELECT * FROM no_such_table" "SELEC 1" "SELECT * FROM naïve_таблица" "SELECT 7 AS ok" > "$work/errors.sql"
MISSING="(10500) The server's SQL compiler rejected the statement, reporting SQLSTATE 42P01: Error running query: [TABLE_OR_VIEW_NOT_FOUND] org.apache.spark.sql.AnalysisException: [TABLE_OR_VIEW_NOT_FOUND] The table or view"
MISSING_END="cannot be found. Verify the spelling and correctness of the schema and catalog."
ENGINE_SYNTAX="[Tavro][SQLEngine] (4164) Syntax error: syntax error in the statement SELEC<<< ??? >>> 1."
SERVER_SYNTAX="[Tavro][FerrowODBC] (10500) The server's SQL compiler rejected the statement, reporting SQLSTATE 42601: Error running query: [PARSE_SYNTAX_ERROR] org.apache.spark.sql.catalyst.parser.ParseException: [PARSE_SYNTAX_ERROR] Syntax error at or near 'SELEC'"
for client in isql isql3 iusql; do
    case $client in
        isql) run errors_isql isql "$DSN" -b -v -d"|" < "$work/errors.sql" ;;
        isql3) run errors_isql3 isql "$DSN" -b -v -3 -d"|" < "$work/errors.sql" ;;
        iusql) run errors_iusql iusql "$DSN" -b -v -d"|" < "$work/errors.sql" ;;
    esac
    # isql's exit status does not tell a failed statement.
    echo 0 | expect "errors_$client" rc
    printf '[ISQL]ERROR: Could not SQLPrepare\n[ISQL]ERROR: Could not SQLExecute\n[ISQL]ERROR: Could not SQLPrepare\n' |
        expect "errors_$client" err
done
{
    echo "[42P01][Tavro][FerrowODBC] $MISSING \`no_such_table\` $MISSING_END"
    echo "[42601]$SERVER_SYNTAX"
    echo "[37000]$ENGINE_SYNTAX"
    echo "[42P01][Tavro][FerrowODBC] $MISSING \`naïve_таблица\` $MISSING_END"
    echo 7
} | expect errors_isql
{
    echo "[42P01][Tavro][FerrowODBC] $MISSING \`no_such_table\` $MISSING_END"
    echo "[42601]$SERVER_SYNTAX"
    echo "[42000]$ENGINE_SYNTAX"
    echo "[42P01][Tavro][FerrowODBC] $MISSING \`naïve_таблица\` $MISSING_END"
    echo 7
} | expect errors_isql3
{
    echo "[Tavro][FerrowODBC] $MISSING \`no_such_table\` $MISSING_END"
    echo "$SERVER_SYNTAX"
    echo "$ENGINE_SYNTAX"
    # iusql sent each byte of the name as a character of its own, and
    # narrows each back to its byte: the name shows as typed.
    echo "[Tavro][FerrowODBC] $MISSING \`naïve_таблица\` $MISSING_END"
    echo 7
} | expect errors_iusql

# ---------------------------------------------------------------------------
# Transactions as isql drives them. The server has none and autocommit is on.
# With -n isql has \noac (autocommit off), \commit, \rollback and \ac: the
# driver refuses autocommit off (HYC00, S1C00 to an ODBC 2 application), so
# the INSERT after it is committed as it runs, and the rollback in
# autocommit, which ends nothing, succeeds and leaves the row.
printf '%s\n' '\noac' 'INSERT INTO isql_values (id) VALUES (7);' '\rollback' '\commit' \
    'SELECT COUNT(*) FROM isql_values WHERE id = 7;' '\ac' > "$work/transactions.sql"
for client in isql isql3; do
    if [ $client = isql3 ]; then version=-3 state=HYC00; else version= state=S1C00; fi
    run "transactions_$client" isql "$DSN" -b -v -n $version -d"|" < "$work/transactions.sql"
    expect_clean "transactions_$client"
    printf '[%s][Tavro][ODBC] (1477) Transactions are not supported by the data source: set IgnoreTransactions=1 to accept autocommit off and the transaction calls, which then do nothing.\n%s\n' "$state" \
        "$([ $client = isql ] && echo 1 || echo 2)" | expect "transactions_$client"
done
# Without -n isql has no transaction commands: COMMIT and ROLLBACK go to the
# server as statements, which the driver's engine does not read and the
# server refuses, as Spark's parser does: its record comes first.
printf '%s\n' COMMIT ROLLBACK 'SELECT COUNT(*) FROM isql_values WHERE id = 7' |
    run transaction_statements isql "$DSN" -b -v -3 -d"|"
printf '[ISQL]ERROR: Could not SQLExecute\n[ISQL]ERROR: Could not SQLExecute\n' | expect transaction_statements err
{
    for word in COMMIT ROLLBACK; do
        echo "[42000][Tavro][FerrowODBC] (10500) The server's SQL compiler rejected the statement, reporting no SQLSTATE or error code: Error running query: org.apache.spark.sql.catalyst.parser.ParseException: Operation not allowed: $word."
        echo "[42000][Tavro][SQLEngine] (4164) Syntax error: syntax error in the statement $word<<< ??? >>>."
    done
    echo 2
} | expect transaction_statements

echo 'DROP TABLE isql_values' | run drop isql "$DSN" -b -v
expect_clean drop
echo 'help isql_values' | run dropped isql "$DSN" -b -v -d"|"
expect_clean dropped
: | expect dropped

if [ -e "$work/failed" ]; then
    status=1
fi
exit $status
