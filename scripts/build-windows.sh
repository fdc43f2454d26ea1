#!/usr/bin/env bash
# Builds the native Windows programs with MinGW-w64: the desktop program
# BUILD_DIR/src/orvantis.exe from src/ alone (the real Windows headers and
# libraries, the resource script compiled by windres, no platform layer
# and no Qt), and the command-line tools under BUILD_DIR/tools/; then the
# zip of them with the README and the licence, in BUILD_DIR. The C and C++
# runtimes are linked in, so every program must import only DLLs that
# every Windows has; the build fails if one imports any other.
# Usage: scripts/build-windows.sh [BUILD_DIR]   (default build-windows)
# Prints the programs and the zip, one a line.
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
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTIS_WERROR=ON >/dev/null
cmake --build "$build"

mapfile -t programs < <(find "$build/src" "$build/tools" -name '*.exe' | sort)
[ ${#programs[@]} -gt 1 ] || { echo "no Windows programs in $build" >&2; exit 1; }
system_dlls='^(kernel32|user32|gdi32|comdlg32|ole32|windowscodecs|msvcrt)\.dll$'
for exe in "${programs[@]}"; do
  foreign=$($target-objdump -p "$exe" | awk '/DLL Name:/ { print tolower($3) }' | grep -Ev "$system_dlls" || true)
  if [ -n "$foreign" ]; then
    echo "$exe imports DLLs that Windows does not have: ${foreign//$'\n'/ }" >&2
    exit 1
  fi
done

(cd "$build" && cpack >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
printf '%s\n' "${programs[@]}" "$build"/orvantis-*-windows-x86_64.zip
