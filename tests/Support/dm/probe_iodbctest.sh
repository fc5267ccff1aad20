#!/bin/sh
# iODBC's own test program, which carries the driver manager compiled in and
# exports none of its symbols, connects to the probe driver: the driver must
# still know it runs under iODBC (UTF-32 wide text).
# Usage: probe_iodbctest.sh IODBCTEST PROBE_DRIVER
set -u
iodbctest=$1
driver=$2
directory=$(mktemp -d "${TMPDIR:-/tmp}/ferrow-dm-iodbctest-XXXXXX")
trap 'rm -rf "$directory"' EXIT
report=$directory/report
# No odbc.ini of the user's is read: the connection names the driver's file.
HOME=$directory ODBCINI=$directory/odbc.ini ODBCINSTINI=$directory/odbcinst.ini \
  FERROW_DMPROBE_REPORT=$report "$iodbctest" "DRIVER=$driver" </dev/null >"$directory/out" 2>&1
if [ ! -s "$report" ]; then
  echo "the probe driver was not connected:"; cat "$directory/out"; exit 1
fi
cat "$report"
status=0
for expected in name=iODBC odbcinstlib=libiodbcinst.so.2 encoding=3; do
  if ! grep -qx "$expected" "$report"; then
    echo "expected $expected"; status=1
  fi
done
exit $status
