#!/bin/sh
# catalog_clients.sh LIBRARY MESSAGES_DIR: the library of the test driver
# over the in-memory SQL engine through a temporary DSN: isql's listing of
# the tables (SQLTables with a null catalog, the connection's current one)
# must print what isql.expected holds, and pyodbc runs catalog_client.py.
set -eu
library=$1
messages=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Ferrow Engine Test]\nDriver=%s\n' "$library" > "$work/odbcinst.ini"
printf '[FerrowEngineDSN]\nDriver=Ferrow Engine Test\n' > "$work/odbc.ini"
printf '[Driver]\nERRORMESSAGESPATH=%s\n' "$messages" > "$work/tavro.ini"
ODBCSYSINI=$work ODBCINI=$work/odbc.ini TAVROINI=$work/tavro.ini LC_ALL=C.UTF-8
export ODBCSYSINI ODBCINI TAVROINI LC_ALL
status=0
echo help | isql FerrowEngineDSN -v -b -m20 > "$work/isql.out" 2>&1 || status=1
if ! diff -u "$here/isql.expected" "$work/isql.out" >&2; then
    echo "isql printed other output" >&2
    status=1
fi
/usr/bin/python3 "$here/catalog_client.py" FerrowEngineDSN || status=1
exit $status
