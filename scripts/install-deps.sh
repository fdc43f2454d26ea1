#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when they
# are missing. As root it runs apt-get directly, otherwise through sudo.
# Usage: scripts/install-deps.sh [build|test]
set -euo pipefail

need=(cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libexpat1-dev qt6-base-dev)
if [ "${1:-build}" = test ]; then
  need+=(xvfb xauth openbox xdotool clang-14 libclang-rt-14-dev g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64)
fi

# Test data and a peer to compare with, not needed to build: the tests
# that use the Freedoom WADs skip without them, and glbsp serves only
# scripts/freedoom-table.sh.
optional=()
if [ "${1:-build}" = test ]; then
  optional=(freedoom glbsp)
fi

missing_of() {
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
  done
}
mapfile -t missing < <(missing_of "${need[@]}")
mapfile -t missing_optional < <(missing_of "${optional[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

# sudo drops the environment, so the frontend setting goes through env.
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
"${apt[@]}" update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
  echo "Installing: ${missing_optional[*]}"
  "${apt[@]}" install -y -qq --no-install-recommends "${missing_optional[@]}" ||
    echo "Note: ${missing_optional[*]} could not be installed; the tests that read the Freedoom WADs will skip"
fi
