#!/usr/bin/env bash
# Builds the native Windows program, BUILD_DIR/src/orvantis.exe, from src/
# alone with MinGW-w64: the real Windows headers and libraries, the
# resource script compiled by windres, no platform layer and no Qt. The
# C and C++ runtimes are linked in, so the program must import only DLLs
# that every Windows has; the build fails if it imports any other.
# Usage: scripts/build-windows.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
target=x86_64-w64-mingw32

if ! command -v $target-g++ >/dev/null || ! command -v $target-windres >/dev/null; then
  echo "MinGW-w64 not found: install g++-mingw-w64-x86-64 and binutils-mingw-w64-x86-64" \
    "(scripts/install-deps.sh windows)" >&2
  exit 1
fi

cmake -G Ninja -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTIS_WERROR=ON
cmake --build "$build"

exe=$build/src/orvantis.exe
system_dlls='^(kernel32|user32|gdi32|comdlg32|msvcrt)\.dll$'
foreign=$($target-objdump -p "$exe" | awk '/DLL Name:/ { print tolower($3) }' | grep -Ev "$system_dlls" || true)
if [ -n "$foreign" ]; then
  echo "$exe imports DLLs that Windows does not have: ${foreign//$'\n'/ }" >&2
  exit 1
fi
echo "$exe"
