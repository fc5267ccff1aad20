#!/bin/sh
# product_isql.sh SERVER LIBRARY MESSAGES_DIR: isql connects through
# unixODBC and the product library to ferrow-hs2-server, run here as a child
# on 127.0.0.1 at a free port, and disconnects. Then isql (ODBC 2, and ODBC 3
# with -3) and iusql (wide) run session.sql beside this script, queries over
# the server's types and a bad query among them, and must print what
# isql.expected and iusql.expected hold. The server's call record must show
# one session opened and closed per client run.
set -eu
server=$1
library=$2
messages=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/../test_server.sh"
trap 'stop_server; rm -rf "$work"' EXIT

start_server --no-sasl --print-calls

printf '[Ferrow Product]\nDriver=%s\n' "$library" > "$work/odbcinst.ini"
printf '[ProductDSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=%s\nAuthMech=0\nThriftTransport=0\n' "$port" \
    > "$work/odbc.ini"
printf '[Driver]\nERRORMESSAGESPATH=%s\nLogPath=%s/\n' "$messages" "$work" > "$work/tavro.ferrowodbc.ini"
ODBCSYSINI=$work ODBCINI=$work/odbc.ini TAVROFERROWINI=$work/tavro.ferrowodbc.ini LC_ALL=C.UTF-8
export ODBCSYSINI ODBCINI TAVROFERROWINI LC_ALL

status=0
if ! isql ProductDSN -v -b < /dev/null > "$work/connect.out" 2>&1; then
    echo "isql did not connect:" >&2
    cat "$work/connect.out" >&2
    status=1
fi

. "$here/../../ODBC/real_clients/compare_output.sh"
# isql is an ODBC 2 application: the server's 42000 reaches it as 37000.
# Columns are cut to 20 characters to keep the lines short.
isql ProductDSN -v -b -m20 < "$here/session.sql" > "$work/isql.out" 2> "$work/isql.err" || true
compare isql "$here/isql.expected"
# With -3 it is an ODBC 3 application, which reads the SQLSTATE as raised.
isql ProductDSN -v -b -3 -m20 < "$here/session.sql" > "$work/isql3.out" 2> "$work/isql3.err" || true
sed -e 's/^\[37000\]/[42000]/' -e 's/^\[S0002\]/[42S02]/' "$here/isql.expected" > "$work/isql3.expected"
compare isql3 "$work/isql3.expected"
# iusql widens each byte of its input to a character and narrows each
# character of the output to its low byte: read as Latin-1, the output shows
# the UTF-8 bytes of the "ë" it sent as "Ã«". It prints no SQLSTATE.
iusql ProductDSN -v -b -m20 < "$here/session.sql" 2> "$work/iusql.err" |
    iconv -f ISO-8859-1 -t UTF-8 > "$work/iusql.out" || true
compare iusql "$here/iusql.expected"

kill -TERM "$pid"
wait "$pid" || status=1
pid=
opened=$(grep -c '^OpenSession$' "$work/server.out" || true)
closed=$(grep -c '^CloseSession$' "$work/server.out" || true)
if [ "$opened" != 4 ] || [ "$closed" != 4 ]; then
    echo "the server opened $opened and closed $closed sessions; its calls:" >&2
    tail -n +2 "$work/server.out" >&2
    status=1
fi
exit $status
