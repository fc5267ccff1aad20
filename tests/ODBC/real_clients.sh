#!/bin/sh
# real_clients.sh LIBRARY MESSAGES_DIR PYODBC_SCRIPT: the test driver library
# under real clients of unixODBC, through a temporary DSN: isql (8-bit) and
# iusql (wide) connect and leave, and pyodbc connects and reads what the
# driver says about itself.
set -eu
library=$1
messages=$2
script=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '[Ferrow Test]\nDriver=%s\n' "$library" > "$work/odbcinst.ini"
printf '[FerrowDSN]\nDriver=Ferrow Test\n' > "$work/odbc.ini"
printf '[Driver]\nERRORMESSAGESPATH=%s\n' "$messages" > "$work/tavro.ini"
ODBCSYSINI=$work ODBCINI=$work/odbc.ini TAVROINI=$work/tavro.ini
export ODBCSYSINI ODBCINI TAVROINI

status=0
for client in isql iusql; do
    if ! output=$(echo quit | "$client" -v FerrowDSN 2>&1) || ! echo "$output" | grep -q 'Connected!'; then
        echo "$client did not connect:" >&2
        echo "$output" >&2
        status=1
    fi
done
# Debian's interpreter: its pyodbc is the packaged one.
/usr/bin/python3 "$script" FerrowDSN || status=1
exit $status
