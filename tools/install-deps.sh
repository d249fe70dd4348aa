#!/bin/sh
# Installs the Debian packages that building and testing need; nothing when
# all are there. Needs root (or sudo) only when something is missing.
set -e
packages="cmake make g++ ninja-build pkg-config libgtest-dev libgmock-dev libncurses-dev tmux screen python3 clang libclang-rt-14-dev valgrind dpkg-dev lintian"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq $missing
