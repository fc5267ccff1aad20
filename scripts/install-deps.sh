#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run
# again: packages already present are skipped, and apt-get runs only when
# something is missing. Package names as arguments install only those (for
# scripts that need a part of the list).
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config git ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the driver calls
  libicu-dev
  locales  # locale sources: the comma-decimal and Turkish-locale tests build de_DE.UTF-8 and tr_TR.UTF-8 with localedef
  libboost-dev unixodbc-dev
  libboost-regex-dev  # the server configuration's patterns (Perl syntax)
  libexpat1-dev  # the XML error-message files
  unixodbc odbcinst libiodbc2 iodbc  # driver managers for the detection tests, iODBC's iodbctest (libiodbc2-dev conflicts with unixodbc-dev)
  python3-pyodbc  # a real client of the driver through unixODBC
  python3-pandas  # tests: pandas' read_sql over a pyodbc connection (tests/driver/product_clients)
  # more real clients, each driven as its users write code (tests/driver/product_clients)
  libdbd-odbc-perl tcl8.6 tcl8.6-tdbc-odbc php-cli php-odbc ruby ruby-odbc erlang-base erlang-odbc
  qt6-base-dev libqt6sql6-odbc  # tests: Qt 6 QtSql and its ODBC plugin, a C++ client (tests/driver/product_clients)
  r-cran-rodbc  # tests: R's RODBC, with r-base-core's Rscript (tests/driver/product_clients)
  libsoci-dev libsoci-odbc4.0  # tests: SOCI's ODBC back end, driven by a C++ client suite
  libpoco-dev  # tests: POCO Data's ODBC connector, driven by a C++ client suite
  libreoffice-base-nogui python3-uno  # tests: LibreOffice Base's sdbc:odbc in a headless soffice, through UNO (tests/driver/product_clients)
  python3-thrift  # a third-party HiveServer1 client generated in a test (Thrift's Python library)
  krb5-kdc krb5-admin-server krb5-user libkrb5-dev  # Kerberos: GSSAPI headers and the throw-away test realm
  libssl3  # the crypto library swap-file encryption loads at run time (libcrypto.so.3)
  thrift-compiler libthrift-dev  # the TCLIService protocol code, generated at build time
  libsqlite3-dev  # the SQL engine of the project's HiveServer2 test server
  libssl-dev  # OpenSSL 3 linked by the driver-support library (driver-ID file)
  libcurl4-openssl-dev  # OAuth token requests: libcurl's OpenSSL build (its SSL-context callback)
  rapidjson-dev  # OAuth token replies
  libthrift-dev  # the Thrift transport extension
  libsasl2-dev libsasl2-modules libsasl2-modules-gssapi-mit  # SASL transport: Cyrus SASL with its PLAIN and GSSAPI plug-ins
  openssl python3 tinyproxy-bin  # tests: certificates, an HTTPS token server, an HTTP proxy
  bison flex  # the SQL grammar and lexer, generated at build time
  libzookeeper-mt-dev  # ZooKeeper service discovery: the multi-threaded C client
  zookeeper  # tests: a ZooKeeper server (not zookeeperd, whose init scripts start a system service)
  liblz4-dev  # LZ4 frames of Arrow results
  libflatbuffers-dev flatbuffers-compiler  # the Arrow IPC reader's message headers, generated at build time
  nodejs  # tests: streams written by an independent Arrow implementation (npm package, pinned in tests/ArrowIPC)
  debootstrap  # tests: a fresh minimal Debian in which the demo script runs from a clean clone
  libsqliteodbc  # benchmarks: the SQLite ODBC driver, the reference of the fetch loop through unixODBC
  odbc-postgresql postgresql-15  # benchmarks: psqlODBC and its server, the reference of a connect and disconnect through unixODBC
)
# npm comes with some builds of nodejs and as its own package with Debian's.
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi
if [ $# -gt 0 ]; then packages=("$@"); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
