#!/usr/bin/env bash
# CI as a new machine meets it: a Debian 12 root made from the archive with
# debootstrap (nothing of ours installed, no cache, the machine's package
# sources), this tree's committed state cloned into it, and `CI=true bash
# .ci/run` run there, each line of its output stamped with the minutes
# since the start, so the log shows what took the time.
#   tests/bench/new-machine.sh FOLDER [COMMIT]
# FOLDER must not exist; it is left behind (the root, and FOLDER/ci.log) for
# reading and is removed by hand. Needs root: sudo when not root.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"

folder=${1:?usage: new-machine.sh FOLDER [COMMIT]}
commit=${2:-HEAD}
[ -e "$folder" ] && { echo "$folder exists" >&2; exit 1; }
install_missing debootstrap
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
root=$folder/root
log=$folder/ci.log
mkdir -p "$folder"
start=$SECONDS

stamp() {
  local line
  while IFS= read -r line; do
    printf '%3d:%02d %s\n' $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)) "$line"
  done
}

{
  echo "== debootstrap bookworm"
  "${sudo[@]}" debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$folder/debootstrap.log" 2>&1 ||
    { tail -n 40 "$folder/debootstrap.log"; exit 1; }
  # The machine's own package sources and certificate authorities, as a new
  # machine of this kind has them; services never start on install.
  "${sudo[@]}" rm -f "$root/etc/apt/sources.list"
  "${sudo[@]}" cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/"
  "${sudo[@]}" cp /etc/resolv.conf "$root/etc/resolv.conf"
  "${sudo[@]}" mkdir -p "$root/usr/local/share/ca-certificates"
  compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null &&
    "${sudo[@]}" cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$root/usr/sbin/policy-rc.d" >/dev/null
  "${sudo[@]}" chmod 755 "$root/usr/sbin/policy-rc.d"
  git -C "$ROOT" archive --prefix=main/ "$commit" | "${sudo[@]}" tar -C "$root/root" -xf -
  echo "== CI=true bash .ci/run"
  "${sudo[@]}" unshare --mount --propagation private --pid --fork -- bash -euc '
    root=$1
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind /sys "$root/sys"
    mount -t tmpfs tmpfs "$root/tmp"
    mount -t tmpfs tmpfs "$root/run"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    exec chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      LANG=C.UTF-8 TERM=dumb NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt bash -c "
        apt-get update -qq && apt-get install -y -qq ca-certificates >/dev/null && update-ca-certificates >/dev/null &&
        cd /root/main && CI=true bash .ci/run"' in-root "$root" 2>&1 &&
    echo "== CI passed" || echo "== CI failed"
} 2>&1 | stamp | tee "$log"
