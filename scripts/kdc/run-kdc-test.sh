#!/usr/bin/env bash
# Runs the Kerberos test executable against a throw-away MIT realm.
#
#   run-kdc-test.sh TEST_EXECUTABLE [gtest arguments...]
#
# Makes a realm in a temporary directory (database with a stash, a user
# principal with a password, a second user whose name is not ASCII, a service
# principal in a keytab), starts krb5kdc on 127.0.0.1 at a free port and runs
# the executable once per credential situation:
#   KerberosKdc.*            a forwardable ticket of the user
#   KerberosNoCredentials.*  kinit with a wrong password failed: no ticket
#   KerberosNonAscii.*       a ticket of the non-ASCII user
#   KerberosNotForwardable.* a ticket that cannot be delegated
# The KDC is stopped and the directory removed on exit. Exit code 77 (skip)
# when the MIT Kerberos server tools are not installed.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 TEST_EXECUTABLE [gtest arguments...]" >&2
  exit 2
fi
test_exe=$1
shift

export PATH="$PATH:/usr/sbin:/sbin"
for tool in krb5kdc kdb5_util kadmin.local kinit; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "run-kdc-test: $tool not found (install krb5-kdc, krb5-admin-server, krb5-user); skipping" >&2
    exit 77
  fi
done

realm=FERROW.TEST
user=ferrow-user
user_password='user-Pa55word'
utf8_user=$'j\xc3\xbcrgen'
utf8_password='j-Pa55word'
service=ferrow/localhost
master_password='master-Pa55word'

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrow-kdc.XXXXXX")
kdc_pid=""
cleanup() {
  if [ -n "$kdc_pid" ] && kill -0 "$kdc_pid" 2>/dev/null; then
    kill "$kdc_pid" 2>/dev/null || true
    wait "$kdc_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Below the kernel's ephemeral range (32768 and up here), so that outgoing
# connections of tests running beside this one cannot take the port between
# the check and the KDC's bind; a lost race is retried with another port.
pick_port() {
  local candidate
  for _ in $(seq 1 50); do
    candidate=$(( 20000 + RANDOM % 12000 ))
    if ! port_in_use "$candidate"; then
      echo "$candidate"
      return 0
    fi
  done
  echo "run-kdc-test: no free port found" >&2
  return 1
}

write_configs() {
  local port=$1
cat >"$work/krb5.conf" <<CONF
[libdefaults]
    default_realm = $realm
    dns_lookup_kdc = false
    dns_lookup_realm = false
    dns_canonicalize_hostname = false
    rdns = false
    udp_preference_limit = 1
    forwardable = true
    default_ccache_name = FILE:$work/cc.default
    default_keytab_name = FILE:$work/service.keytab

[realms]
    $realm = {
        kdc = 127.0.0.1:$port
    }
CONF

cat >"$work/kdc.conf" <<CONF
[kdcdefaults]
    kdc_listen = 127.0.0.1:$port
    kdc_tcp_listen = 127.0.0.1:$port

[realms]
    $realm = {
        database_name = $work/principal
        key_stash_file = $work/stash
        acl_file = $work/kadm5.acl
        kdc_listen = 127.0.0.1:$port
        kdc_tcp_listen = 127.0.0.1:$port
        max_life = 1h
        max_renewable_life = 1h
    }

[logging]
    kdc = FILE:$work/kdc.log
    default = FILE:$work/kdc.log
CONF
: >"$work/kadm5.acl"
}

port=$(pick_port)
write_configs "$port"

export KRB5_CONFIG="$work/krb5.conf"
export KRB5_KDC_PROFILE="$work/kdc.conf"
export KRB5_KTNAME="FILE:$work/service.keytab"
export KRB5CCNAME="FILE:$work/cc.default"
# Replay caches would otherwise be written outside the realm's directory.
export KRB5RCACHETYPE=none
export KRB5RCACHEDIR="$work"

kdb5_util create -s -r "$realm" -P "$master_password" >"$work/setup.log" 2>&1
kadmin.local -r "$realm" -q "addprinc -pw $user_password $user" >>"$work/setup.log" 2>&1
kadmin.local -r "$realm" -q "addprinc -pw $utf8_password $utf8_user" >>"$work/setup.log" 2>&1
kadmin.local -r "$realm" -q "addprinc -randkey $service" >>"$work/setup.log" 2>&1
kadmin.local -r "$realm" -q "ktadd -k $work/service.keytab $service" >>"$work/setup.log" 2>&1

# Answers whether the KDC started and listens; a KDC that died (its port
# taken meanwhile) is not mistaken for one whose port answers.
start_kdc() {
  krb5kdc -n -r "$realm" -P "$work/kdc.pid" >>"$work/kdc.log" 2>&1 &
  kdc_pid=$!
  for _ in $(seq 1 100); do
    if ! kill -0 "$kdc_pid" 2>/dev/null; then
      wait "$kdc_pid" 2>/dev/null || true
      kdc_pid=""
      return 1
    fi
    if port_in_use "$port"; then
      # A KDC that lost its port exits within moments of trying to bind,
      # while another process's socket may already answer there.
      sleep 0.3
      if kill -0 "$kdc_pid" 2>/dev/null; then
        return 0
      fi
      wait "$kdc_pid" 2>/dev/null || true
      kdc_pid=""
      return 1
    fi
    sleep 0.1
  done
  return 1
}

ready=""
for attempt in 1 2 3 4 5; do
  if start_kdc; then
    ready=yes
    break
  fi
  echo "run-kdc-test: the KDC did not start on port $port (attempt $attempt)" >&2
  port=$(pick_port)
  write_configs "$port"
done
if [ -z "$ready" ]; then
  echo "run-kdc-test: the KDC did not start" >&2
  cat "$work/setup.log" "$work/kdc.log" >&2 || true
  exit 1
fi

export FERROW_KRB5_REALM="$realm"
export FERROW_KRB5_USER="$user@$realm"
export FERROW_KRB5_UTF8_USER="$utf8_user@$realm"
export FERROW_KRB5_SERVICE="$service@$realm"
export FERROW_KRB5_MISSING_SERVICE="ferrow-missing/localhost@$realm"

status=0
run_suite() {
  local filter=$1 ccache=$2
  shift 2
  echo "run-kdc-test: $filter with $ccache"
  if ! KRB5CCNAME="FILE:$ccache" "$test_exe" --gtest_filter="$filter" "$@"; then
    status=1
  fi
}

kinit -f "$user@$realm" <<<"$user_password" >/dev/null
run_suite 'KerberosKdc.*' "$work/cc.default" "$@"

if KRB5CCNAME="FILE:$work/cc.none" kinit "$user@$realm" <<<"not-the-password" >/dev/null 2>&1; then
  echo "run-kdc-test: kinit accepted a wrong password" >&2
  status=1
fi
run_suite 'KerberosNoCredentials.*' "$work/cc.none" "$@"

KRB5CCNAME="FILE:$work/cc.utf8" kinit "$utf8_user@$realm" <<<"$utf8_password" >/dev/null
run_suite 'KerberosNonAscii.*' "$work/cc.utf8" "$@"

KRB5CCNAME="FILE:$work/cc.nofwd" kinit -F "$user@$realm" <<<"$user_password" >/dev/null
run_suite 'KerberosNotForwardable.*' "$work/cc.nofwd" "$@"

if [ "$status" -ne 0 ]; then
  echo "run-kdc-test: KDC log follows" >&2
  tail -n 40 "$work/kdc.log" >&2 || true
fi
exit "$status"
