#!/bin/sh
# iODBC's own test program, which carries the driver manager compiled in,
# connects to ferrow-hs2-server through the product library and runs a
# statement: the driver must know it runs under iODBC (UTF-32 wide text), or
# it reads the connection string as UTF-16 and refuses it.
# Usage: product_iodbctest.sh SERVER LIBRARY MESSAGES_DIR IODBCTEST
set -u
server=$1
library=$2
messages=$3
iodbctest=$4
directory=$(mktemp -d "${TMPDIR:-/tmp}/ferrow-iodbctest-XXXXXX")
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; fi
  rm -rf "$directory"
}
trap cleanup EXIT
printf '[Driver]\nLogLevel=INFO\nLogPath=%s/\nERRORMESSAGESPATH=%s\n' "$directory" "$messages" >"$directory/tavro.ferrowodbc.ini"
"$server" --port 0 --no-sasl >"$directory/port" 2>"$directory/server.err" &
server_pid=$!
for _ in $(seq 1 100); do
  [ -s "$directory/port" ] && break
  sleep 0.1
done
port=$(head -n 1 "$directory/port")
if [ -z "$port" ]; then echo "the server printed no port"; cat "$directory/server.err"; exit 1; fi

printf "SELECT 'iodbctest reads this' AS t\nSELECT * FROM no_such_table\nquit\n" |
  HOME=$directory ODBCINI=$directory/odbc.ini ODBCINSTINI=$directory/odbcinst.ini \
  TAVROFERROWINI=$directory/tavro.ferrowodbc.ini \
  timeout 60 "$iodbctest" "DRIVER=$library;Host=127.0.0.1;Port=$port;AuthMech=0;ThriftTransport=0" \
  >"$directory/out" 2>&1
cat "$directory/out"
status=0
grep -q "iodbctest reads this" "$directory/out" || { echo "FAIL: the statement's row was not read"; status=1; }
grep -q "result set 1 returned 1 rows" "$directory/out" || { echo "FAIL: no result"; status=1; }
grep -rqs "Detected Driver Manager: iODBC" "$directory" --include='*.log' ||
  { echo "FAIL: the driver log names no iODBC"; grep -rh "Driver Manager" "$directory" --include='*.log'; status=1; }
grep -rqs "Driver Manager WCHAR Encoding: UTF-32LE" "$directory" --include='*.log' ||
  { echo "FAIL: wide text not taken as UTF-32LE"; status=1; }
# The server's refusal, printed whole from the driver's wide record.
grep -q "SQLPrepare = \[Tavro\]\[FerrowODBC\] (10500) .*\`no_such_table\` cannot be found. Verify the spelling and correctness of the schema and catalog\. (10500) SQLSTATE=42P01\$" "$directory/out" ||
  { echo "FAIL: the failing statement's record was not printed whole"; status=1; }
exit $status
