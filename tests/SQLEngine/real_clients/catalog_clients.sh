#!/bin/sh
# catalog_clients.sh LIBRARY MESSAGES_DIR: the library of the test driver
# over the in-memory SQL engine, read by pyodbc through a temporary DSN.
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
/usr/bin/python3 "$here/catalog_client.py" FerrowEngineDSN
