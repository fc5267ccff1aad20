#!/bin/sh
# product_isql.sh SERVER LIBRARY MESSAGES_DIR: isql connects through
# unixODBC and the product library to ferrow-hs2-server, run here as a child
# on 127.0.0.1 at a free port, and disconnects; the server's call record
# must show one session opened and closed.
set -eu
server=$1
library=$2
messages=$3
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill -TERM "$pid" 2> /dev/null || true
        wait "$pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

"$server" --port 0 --print-calls > "$work/server.out" 2> "$work/server.err" &
pid=$!
tries=0
while [ ! -s "$work/server.out" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ] || ! kill -0 "$pid" 2> /dev/null; then
        echo "the server printed no port" >&2
        cat "$work/server.err" >&2
        exit 1
    fi
    sleep 0.1
done
port=$(head -n 1 "$work/server.out")

printf '[Ferrow Product]\nDriver=%s\n' "$library" > "$work/odbcinst.ini"
printf '[ProductDSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=%s\nAuthMech=0\nThriftTransport=0\n' "$port" \
    > "$work/odbc.ini"
printf '[Driver]\nERRORMESSAGESPATH=%s\nLogPath=%s/\n' "$messages" "$work" > "$work/tavro.ferrowodbc.ini"
ODBCSYSINI=$work ODBCINI=$work/odbc.ini TAVROFERROWINI=$work/tavro.ferrowodbc.ini LC_ALL=C.UTF-8
export ODBCSYSINI ODBCINI TAVROFERROWINI LC_ALL

status=0
if ! isql ProductDSN -v -b < /dev/null > "$work/isql.out" 2>&1; then
    echo "isql did not connect:" >&2
    cat "$work/isql.out" >&2
    status=1
fi

kill -TERM "$pid"
wait "$pid" || status=1
pid=
opened=$(grep -c '^OpenSession$' "$work/server.out" || true)
closed=$(grep -c '^CloseSession$' "$work/server.out" || true)
if [ "$opened" != 1 ] || [ "$closed" != 1 ]; then
    echo "the server opened $opened and closed $closed sessions; its calls:" >&2
    tail -n +2 "$work/server.out" >&2
    status=1
fi
exit $status
