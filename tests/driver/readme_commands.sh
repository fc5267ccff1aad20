#!/bin/sh
# readme_commands.sh SOURCE_DIR SERVER: the README's install and first-DSN
# commands run as written, in their order, on a fresh Debian (the chroot of
# demo_chroot.sh, after the demo built SERVER). The shell blocks of "Install"
# and of "A first data source" run from SOURCE_DIR; the DSN block goes into
# /etc/odbc.ini with only Host and Port pointed at SERVER; `isql -v` is given
# one query and the Python block runs as it stands. Last the driver is
# uninstalled as the README says.
set -eu
source_dir=$1
server=$2
readme=$source_dir/README.md
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null && wait "$server_pid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# block SECTION LANGUAGE N: the Nth fenced block of LANGUAGE under the
# README's "## SECTION" heading.
block() {
  awk -v section="## $1" -v language="$2" -v wanted="$3" '
    /^## / { inside = ($0 == section) }
    inside && /^```/ {
      if (!open) { open = 1; n += ($0 == "```" language); keep = (n == wanted && $0 == "```" language); next }
      open = 0; keep = 0; next
    }
    open && keep { print }' "$readme"
}
fail() { echo "readme_commands: $*"; exit 1; }

for n in 1 2; do
  block Install sh $n > "$work/install$n.sh"
  [ -s "$work/install$n.sh" ] || fail "the README's Install section lost its shell block $n"
  echo "=== README, Install, block $n ==="
  cat "$work/install$n.sh"
  (cd "$source_dir" && sh -e "$work/install$n.sh") || fail "the README's install block $n failed"
done

"$server" > "$work/port" 2> "$work/server.log" &
server_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/port" ] && break
  sleep 0.1
done
port=$(head -n 1 "$work/port")
[ -n "$port" ] || fail "the test server printed no port"

block "A first data source" ini 1 | sed -e "s/^Host=.*/Host=127.0.0.1/" -e "s/^Port=.*/Port=$port/" > /etc/odbc.ini
grep -q '^\[Spark\]' /etc/odbc.ini || fail "the README's DSN block is not the [Spark] the commands name"
block "A first data source" sh 1 > "$work/isql.sh"
echo "=== README: $(cat "$work/isql.sh") ==="
output=$(echo "SELECT 41 + 1 AS answer" | sh "$work/isql.sh" 2>&1) || fail "isql failed: $output"
echo "$output"
echo "$output" | grep -q "Connected!" || fail "isql did not connect"
echo "$output" | grep -q "| 42 *|" || fail "isql gave no row"

block "A first data source" python 1 > "$work/first.py"
echo "=== README's Python block ==="
output=$(/usr/bin/python3 "$work/first.py" 2>&1) || fail "the README's Python block failed: $output"
echo "$output"
[ "$output" = "[(1, )]" ] || fail "the README's Python block printed $output"

echo "=== README: uninstall ==="
uninstall=$(sed -n 's/.*to uninstall, `\(odbcinst -u -d -n "[^"]*"\)`.*/\1/p' "$readme")
[ -n "$uninstall" ] || fail "the README no longer says how to uninstall"
sh -c "$uninstall" || fail "$uninstall failed"
odbcinst -q -d | grep -q "Ferrow Spark ODBC" && fail "the driver is still registered after: $uninstall"
echo "=== the README's commands ran as written ==="
