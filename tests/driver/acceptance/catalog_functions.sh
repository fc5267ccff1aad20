#!/bin/sh
# catalog_functions.sh SERVER LIBRARY MESSAGES_DIR: the catalog functions of
# the product library through unixODBC, against ferrow-hs2-server run here
# as a child on 127.0.0.1 at a free port, once without server catalogs and
# once with them: pyodbc runs catalog_functions.py, and isql (ODBC 3) lists
# the tables and a table's columns, which must print what
# catalog_isql.expected holds. Run by turkish_locale.sh, all of it runs
# under a Turkish locale.
set -eu
server=$1
library=$2
messages=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/../test_server.sh"
trap 'stop_server; rm -rf "$work"' EXIT

# write_dsn EXTRA: the data source over the running server.
write_dsn() {
    printf '[CatalogDSN]\nDriver=Ferrow Product\nHost=127.0.0.1\nPort=%s\nAuthMech=0\nThriftTransport=0\n%s' \
        "$port" "$1" > "$work/odbc.ini"
}

printf '[Ferrow Product]\nDriver=%s\n' "$library" > "$work/odbcinst.ini"
printf '[Driver]\nERRORMESSAGESPATH=%s\nLogPath=%s/\n' "$messages" "$work" > "$work/tavro.ferrowodbc.ini"
# Run by turkish_locale.sh, the locale it names stays.
ODBCSYSINI=$work ODBCINI=$work/odbc.ini TAVROFERROWINI=$work/tavro.ferrowodbc.ini
LC_ALL=${FERROW_LOCALE_UNDER_TEST:-C.UTF-8}
export ODBCSYSINI ODBCINI TAVROFERROWINI LC_ALL
# pyodbc matches its keyword "autocommit" by the C library's letter case:
# under a Turkic locale it misses it and switches autocommit off, which the
# driver accepts only when told to ignore transactions.
locale_keys=
if [ -n "${FERROW_LOCALE_UNDER_TEST:-}" ]; then
    locale_keys='IgnoreTransactions=1
'
fi

status=0
for mode in off on; do
    if [ "$mode" = on ]; then
        start_server --no-sasl --server-catalogs --profile spark-extensions
    else
        start_server --no-sasl
    fi
    # Keys are answered only with "EnablePKFK" on.
    write_dsn "EnablePKFK=1
$locale_keys"
    /usr/bin/python3 "$here/catalog_functions.py" CatalogDSN "$mode" || status=1
    if [ "$mode" = off ]; then
        # isql's own listings, after the tables pyodbc made: "help" is
        # SQLTables, "help TABLE" SQLColumns.
        printf 'help\nhelp parent\n' | isql CatalogDSN -v -b -3 -m20 > "$work/isql.out" 2>&1 || status=1
        if ! diff -u "$here/catalog_isql.expected" "$work/isql.out" >&2; then
            echo "isql printed other catalog listings" >&2
            status=1
        fi
    fi
    stop_server
done
exit $status
