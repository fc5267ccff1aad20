#!/bin/sh
# real_clients.sh LIBRARY MESSAGES_DIR: the test driver library with its
# sample data under real clients of unixODBC, through a temporary DSN. isql
# (8-bit, through SQLConnect) and iusql (wide, through SQLDriverConnectW)
# run session.sql beside this script, queries, changes of the sink and a
# bad query among them, and must print what isql.expected and iusql.expected
# hold; pyodbc runs pyodbc_client.py.
set -eu
library=$1
messages=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '[Ferrow Test]\nDriver=%s\n' "$library" > "$work/odbcinst.ini"
printf '[FerrowDSN]\nDriver=Ferrow Test\nSampleData=1\n' > "$work/odbc.ini"
printf '[Driver]\nERRORMESSAGESPATH=%s\n' "$messages" > "$work/tavro.ini"
ODBCSYSINI=$work ODBCINI=$work/odbc.ini TAVROINI=$work/tavro.ini
# The driver gives 8-bit applications text in the locale's encoding.
LC_ALL=C.UTF-8
export ODBCSYSINI ODBCINI TAVROINI LC_ALL

status=0
. "$here/compare_output.sh"

# isql is an ODBC 2 application: the bad query's 42000 reaches it as 37000,
# and the catalog's columns carry their ODBC 2 names. Columns are cut to 20
# characters to keep the lines short.
isql FerrowDSN -v -b -m20 < "$here/session.sql" > "$work/isql.out" 2> "$work/isql.err" || true
compare isql "$here/isql.expected"
# With -3 it is an ODBC 3 application, which reads the SQLSTATE as raised.
error=$(echo 'SELEKT 1' | isql FerrowDSN -v -b -3 2> /dev/null || true)
if [ "$error" != "[42000][Tavro][DSI] (2400) Syntax error or unsupported statement: SELEKT 1" ]; then
    echo "isql -3 printed: $error" >&2
    status=1
fi
# iusql widens each byte of its input to a character and narrows each
# character of the output to its low byte: read as Latin-1, the output shows
# "Zoë" as it is, "東京" as its low bytes "q¬" and the "ü" it sent as the
# UTF-8 bytes it was, "Ã¼". It prints no SQLSTATE.
iusql FerrowDSN -v -b -m20 < "$here/session.sql" 2> "$work/iusql.err" |
    iconv -f ISO-8859-1 -t UTF-8 > "$work/iusql.out" || true
compare iusql "$here/iusql.expected"

# Debian's interpreter: its pyodbc is the packaged one.
/usr/bin/python3 "$here/pyodbc_client.py" FerrowDSN || status=1
exit $status
