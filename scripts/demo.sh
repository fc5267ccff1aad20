#!/usr/bin/env bash
# The driver end to end in one command: installs the Debian packages it
# needs when some are missing, builds the driver and the project's test
# server (ferrow-hs2-server, posing as Spark SQL), starts the server on a free
# loopback port, writes a throw-away odbcinst.ini and odbc.ini that point
# unixODBC at the built libferrowodbc64.so, runs a query through isql, asks
# the driver what it learned of the server through pyodbc, and stops the
# server.
#
#   scripts/demo.sh              uses build/normal when it is configured,
#                                otherwise build/demo (driver and server only)
#   FERROW_BUILD_DIR=dir scripts/demo.sh
#   FERROW_JOBS=N                compile jobs (default: every core)
#
# The demo runs one query through isql, then reads the server's identity,
# keywords and the current catalog, runs the query again through pyodbc, and
# one written with ODBC escapes that the driver translates into the server's
# dialect.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${FERROW_BUILD_DIR:-}" ]; then
  build=$FERROW_BUILD_DIR
elif [ -f "$root/build/normal/CMakeCache.txt" ]; then
  build=$root/build/normal
else
  build=$root/build/demo
fi
driver=$build/driver/libferrowodbc64.so
server=$build/testserver/ferrow-hs2-server

# What building the driver and the server and running the clients take: a
# part of scripts/install-deps.sh's list (no test frameworks or test
# services). apt-get runs only when one is missing.
"$root/scripts/install-deps.sh" \
  build-essential cmake ninja-build pkg-config ccache \
  libicu-dev libboost-dev libboost-regex-dev libexpat1-dev unixodbc-dev unixodbc odbcinst python3-pyodbc \
  libkrb5-dev libssl-dev libcurl4-openssl-dev rapidjson-dev thrift-compiler libthrift-dev libsqlite3-dev \
  libsasl2-dev libsasl2-modules bison flex libzookeeper-mt-dev liblz4-dev libflatbuffers-dev flatbuffers-compiler
# Debian's own interpreter: python3-pyodbc is installed for it, not for one
# that PATH may name first.
python=/usr/bin/python3

if [ ! -x "$server" ] || [ ! -f "$driver" ]; then
  echo "=== building the driver and the test server in $build ==="
  if [ ! -f "$build/CMakeCache.txt" ]; then
    # A build of its own needs neither the tests nor the benchmarks.
    cmake -S "$root" -B "$build" -G Ninja -DFERROW_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
          -DFERROW_BUILD_TESTS=OFF -DFERROW_BUILD_BENCHMARKS=OFF
  fi
  cmake --build "$build" --parallel "${FERROW_JOBS:-$(nproc)}" --target ferrowodbc64 ferrow-hs2-server
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrow-demo.XXXXXX")
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2> /dev/null || true
    wait "$server_pid" 2> /dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$server" > "$work/port" 2> "$work/server.log" &
server_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/port" ] && break
  kill -0 "$server_pid" 2> /dev/null || { cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
done
port=$(head -n 1 "$work/port")
[ -n "$port" ] || { echo "demo: the test server printed no port" >&2; exit 1; }
echo "=== ferrow-hs2-server listens on 127.0.0.1:$port ==="

cat > "$work/odbcinst.ini" <<INI
[Ferrow]
Driver=$driver
INI
cat > "$work/odbc.ini" <<INI
[FerrowDemo]
Driver=Ferrow
Host=127.0.0.1
Port=$port
INI
# Host and Port are all it takes: the driver's defaults (SASL PLAIN over the
# binary transport) are what the test server, like Spark, speaks by default,
# and the message files sit beside the built driver.
export ODBCSYSINI=$work ODBCINI=$work/odbc.ini

query="SELECT c_int, c_string, c_date FROM all_types ORDER BY c_int IS NULL"
echo "=== isql -v FerrowDemo: $query ==="
echo "$query" | isql -v -b -m20 FerrowDemo
echo

echo "=== what the driver learned of the server (pyodbc) ==="
"$python" - <<'PY'
import os

import pyodbc

connection = pyodbc.connect("DSN=FerrowDemo", autocommit=True)
print("DBMS name:       ", connection.getinfo(pyodbc.SQL_DBMS_NAME))
print("DBMS version:    ", connection.getinfo(pyodbc.SQL_DBMS_VER))
print("current catalog: ", connection.getinfo(pyodbc.SQL_DATABASE_NAME))
keywords = connection.getinfo(pyodbc.SQL_KEYWORDS).split(",")
print("keywords:        ", len(keywords), "such as", ", ".join(keywords[:6]))
query = "SELECT c_int, c_string, c_date FROM all_types ORDER BY c_int IS NULL"
print("query:           ", query)
for row in connection.cursor().execute(query).fetchall():
    print("  row:           ", tuple(row))
escaped = "SELECT {fn UCASE(c_string)}, {fn YEAR(c_date)} FROM all_types WHERE c_date = {d '2024-02-29'}"
print("ODBC escapes:    ", escaped)
for row in connection.cursor().execute(escaped).fetchall():
    print("  translated:    ", tuple(row))
connection.close()
# The same server without a data source: the driver named in the string.
port = open(os.environ["ODBCINI"]).read().split("Port=")[1].split()[0]
direct = pyodbc.connect("DRIVER={Ferrow};Host=127.0.0.1;Port=%s" % port,
                        autocommit=True)
print("by DRIVER=:      ", direct.getinfo(pyodbc.SQL_DBMS_NAME), direct.getinfo(pyodbc.SQL_DBMS_VER))
direct.close()
PY
echo "=== done: the server is stopped ==="
