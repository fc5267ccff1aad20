#!/bin/sh
# messages_everywhere.sh SERVER LIBRARY BUILD_DIR: every error reads its real
# text through isql and unixODBC with no driver configuration file and no
# ERRORMESSAGESPATH, first from the built tree (message files beside the
# built library), then from the driver installed by `cmake --install` into a
# temporary prefix and registered with `odbcinst -i -d`: a refused
# connection, an unknown key value and a server's SQL error.
set -eu
server=$1
library=$2
build=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/../test_server.sh"
trap 'stop_server; rm -rf "$work"' EXIT
unset TAVROFERROWINI ERRORMESSAGESPATH || true
export LC_ALL=C.UTF-8 ODBCINI="$work/odbc.ini"

start_server
refused_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
status=0

# expect NAME DRIVER DSN_KEYS INPUT PHRASE: isql through the DSN prints PHRASE
# and no text of a message that could not be found.
expect() {
    printf '[Check]\nDriver=%s\nHost=127.0.0.1\n%s\n' "$2" "$3" | tr ';' '\n' > "$work/odbc.ini"
    output=$(printf '%s\n' "$4" | isql Check -v -b 2>&1 || true)
    case "$output" in
    *"$5"*) ;;
    *) echo "$1: isql did not print \"$5\":"; echo "$output"; status=1 ;;
    esac
    case "$output" in
    *"attempting to retrieve the error message"* | *"Could not open error message files"*)
        echo "$1: a message lacked its text:"; echo "$output"; status=1 ;;
    esac
}

# check_all WHERE DRIVER: the three errors through the driver named DRIVER.
check_all() {
    expect "$1 refused" "$2" "Port=$refused_port" "" "127.0.0.1:$refused_port refused the connection"
    expect "$1 bad key value" "$2" "Port=$port;AuthMech=99" "" 'The connection key AuthMech has the value "99"'
    expect "$1 SQL error" "$2" "Port=$port" "SELECT * FROM no_such_table" "The server's SQL compiler rejected the statement"
}

# The built tree: the message files sit beside the library.
library_dir=$(dirname "$library")
for file in ODBCMessages FerrowODBCMessages ThriftExtensionMessages DSMessages; do
    [ -f "$library_dir/en-US/$file.xml" ] || { echo "no $library_dir/en-US/$file.xml"; status=1; }
done
mkdir "$work/built"
printf '[Ferrow Built]\nDriver=%s\n' "$library" > "$work/built/odbcinst.ini"
ODBCSYSINI=$work/built check_all built "Ferrow Built"

# Installed: library and messages together, registered from the template.
cmake --install "$build" --prefix "$work/prefix" --component driver > "$work/install.out"
installed=$work/prefix/lib/ferrow
for file in libferrowodbc64.so en-US/ODBCMessages.xml en-US/FerrowODBCMessages.xml en-US/ThriftExtensionMessages.xml; do
    [ -f "$installed/$file" ] || { echo "cmake --install put no $installed/$file"; cat "$work/install.out"; status=1; }
done
mkdir "$work/system"
ODBCSYSINI=$work/system odbcinst -i -d -f "$work/prefix/share/ferrow/odbcinst.ini" > /dev/null
grep -q "^Driver=$installed/libferrowodbc64.so" "$work/system/odbcinst.ini" ||
    { echo "odbcinst registered another library:"; cat "$work/system/odbcinst.ini"; status=1; }
ODBCSYSINI=$work/system check_all installed "Ferrow Spark ODBC"
exit $status
