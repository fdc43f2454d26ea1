#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when they
# are missing. As root it runs apt-get directly, otherwise through sudo.
# Usage: scripts/install-deps.sh [build|test]
set -euo pipefail

need=(cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev qt6-base-dev)
if [ "${1:-build}" = test ]; then
  need+=(xvfb xauth openbox xdotool clang-14 libclang-rt-14-dev g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64)
fi

missing=()
for pkg in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# sudo drops the environment, so the frontend setting goes through env.
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
