#!/usr/bin/env bash
# Installs the Debian packages that a step needs, when they are missing.
# As root it runs apt-get directly, otherwise through sudo (without a
# prompt when there is no terminal to answer it).
# Usage: scripts/install-deps.sh [GROUP...]   (default build)
#   build       building the programs and their manual pages
#   package     make package: the Debian package's tools
#   test        make test: build, package, and what the tests run
#   screenshot  scripts/screenshot.sh
#   windows     make windows: MinGW-w64
#   wine        the Windows smoke test: MinGW-w64, Wine, a virtual display, netpbm
set -euo pipefail

need=()
# Test data and a peer to compare with, not needed to build: the tests
# that use the Freedoom WADs skip without them, and glbsp serves only
# scripts/freedoom-table.sh.
optional=()
add() {
  case "$1" in
  build) need+=(cmake ninja-build g++ lld make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
    libexpat1-dev qt6-base-dev scdoc) ;;
  package) need+=(dpkg-dev file) ;;
  test)
    add build
    add package
    add windows
    need+=(xvfb xauth openbox xdotool clang-14 libclang-rt-14-dev man-db bash-completion
      desktop-file-utils shared-mime-info)
    optional+=(freedoom glbsp)
    ;;
  screenshot) need+=(xvfb openbox xdotool imagemagick x11-utils) ;;
  windows) need+=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64) ;;
  wine)
    add windows
    need+=(wine wine64 xvfb openbox xdotool netpbm)
    ;;
  *)
    echo "install-deps.sh: unknown group $1 (build, package, test, screenshot, windows, wine)" >&2
    exit 64
    ;;
  esac
}
[ $# -gt 0 ] || set -- build
for group in "$@"; do add "$group"; done

missing_of() {
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
  done
}
mapfile -t missing < <(missing_of "${need[@]}" | sort -u)
mapfile -t missing_optional < <(missing_of "${optional[@]}" | sort -u)
[ ${#missing[@]} -eq 0 ] && [ ${#missing_optional[@]} -eq 0 ] && exit 0

# sudo drops the environment, so the frontend setting goes through env.
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif [ -t 0 ]; then
  sudo=(sudo)
else
  sudo=(sudo -n)
fi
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
