#!/usr/bin/env bash
# demo_chroot.sh SOURCE_DIR: the README's first command as a newcomer runs
# it, as root on a fresh minimal Debian 12 from a clean clone. A debootstrap
# chroot (variant minbase) gets a `git clone` of SOURCE_DIR's committed HEAD;
# inside it scripts/demo.sh must install what is missing, build the driver
# and the test server, and print what demo_check.sh expects; then the
# README's install and first-DSN commands must run as written
# (readme_commands.sh).
#
# The bare chroot is kept as a tarball in FERROW_DEMO_CACHE (default
# /var/cache/ferrow-demo), one a month, so that a run mostly unpacks; the
# compiler cache of the host (when it has one) is lent to the chroot so that
# an unchanged tree compiles quickly. Exit code 77 (skipped) when not root or
# without debootstrap.
set -euo pipefail

source_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
mirror=${FERROW_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${FERROW_DEMO_CACHE:-/var/cache/ferrow-demo}

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the chroot demo needs root (debootstrap, chroot, mount)"
  exit 77
fi
if ! command -v debootstrap > /dev/null 2>&1; then
  echo "skipped: debootstrap is missing (scripts/install-deps.sh installs it)"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/var/tmp}/ferrow-demo-chroot.XXXXXX")
root=$work/root
# The processes whose root is the chroot: started inside it by this script.
left_running() {
  local entry
  for entry in /proc/[0-9]*; do
    [ "$(readlink "$entry/root" 2> /dev/null)" = "$root" ] && echo "${entry#/proc/}"
  done
  return 0
}
# What still runs inside is stopped, then every mount under the work
# directory, this script's and any debootstrap left when it was stopped,
# deepest first, is unmounted.
cleanup() {
  local point pid
  for pid in $(left_running); do
    kill -KILL "$pid" 2> /dev/null || true
  done
  for point in $(awk -v under="$work/" 'index($2, under) == 1 { print $2 }' /proc/mounts | sort -r); do
    umount "$point" 2> /dev/null || umount -l "$point" || true
  done
  # Never follows a mount that survived into the host's files.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

bind() { # bind HOST_DIR CHROOT_DIR
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2"
}

mkdir -p "$cache"
tarball=$cache/bookworm-minbase-$(date +%Y-%m).tar.gz
mkdir "$root"
if [ -s "$tarball" ] && tar -xzf "$tarball" -C "$root"; then
  echo "=== chroot unpacked from $tarball ==="
else
  echo "=== debootstrap --variant=minbase bookworm from $mirror ==="
  rm -rf --one-file-system "$root"
  mkdir "$root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" > "$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log"; exit 1; }
  tar -czf "$tarball.part" -C "$root" . && mv "$tarball.part" "$tarball"
  # Earlier months' tarballs are not used again.
  find "$cache" -maxdepth 1 -name 'bookworm-minbase-*.tar.gz' ! -name "$(basename "$tarball")" -delete
fi

# What apt needs to reach the mirror; no service may start inside.
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
ccache_dir=$(ccache -k cache_dir 2> /dev/null || true)
chroot_env=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8
            TERM=dumb FERROW_JOBS="${FERROW_JOBS:-$(nproc)}")
if [ -n "$ccache_dir" ] && [ -d "$ccache_dir" ]; then
  bind "$ccache_dir" /var/cache/ferrow-ccache
  chroot_env+=(CCACHE_DIR=/var/cache/ferrow-ccache)
fi

git clone --quiet --no-hardlinks "$source_dir" "$root/root/ferrow"
echo "=== scripts/demo.sh in the chroot, from a clone of $(git -C "$root/root/ferrow" log -1 --format=%h) ==="
chroot "$root" /usr/bin/env -i "${chroot_env[@]}" /bin/sh /root/ferrow/tests/driver/demo_check.sh \
  /root/ferrow/scripts/demo.sh /root/ferrow/build/demo
# Then the README's own install, DSN, isql and Python commands, as written.
echo "=== the README's commands in the chroot ==="
chroot "$root" /usr/bin/env -i "${chroot_env[@]}" /bin/sh /root/ferrow/tests/driver/readme_commands.sh \
  /root/ferrow /root/ferrow/build/demo/testserver/ferrow-hs2-server
# The demo and the README's commands stop the servers they started: nothing
# may be left running inside.
left=$(left_running)
if [ -n "$left" ]; then
  echo "still running in the chroot after the demo:"
  for pid in $left; do tr '\0' ' ' < "/proc/$pid/cmdline"; echo; done
  exit 1
fi
