#!/bin/sh
# The README's first command, as CI runs it: scripts/demo.sh against the
# build under test must print the rows of its query through isql, report
# what the driver learned of the test server and read the rows again through
# pyodbc, with a query in ODBC escapes that the driver translates.
set -eu
demo=$1
output=$(FERROW_BUILD_DIR=$2 "$demo" 2>&1) || { echo "$output"; echo "demo.sh failed"; exit 1; }
echo "$output"
for expected in "| 2147483647 | Spark text  *| 2024-02-29|" "2 rows fetched" "DBMS name: *Spark SQL" "DBMS version: *3\.5\.1" "current catalog: *SPARK" \
                "keywords: *[1-9][0-9]* such as" "row: *(2147483647, 'Spark text', datetime.date(2024, 2, 29))" \
                "row: *(None, None, None)" "translated: *('SPARK TEXT', 2024)" "by DRIVER=: *Spark SQL 3\.5\.1" \
                "the server is stopped"; do
  echo "$output" | grep -q "$expected" || { echo "missing from the demo's output: $expected"; exit 1; }
done
