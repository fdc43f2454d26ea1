#!/usr/bin/env bash
# The Debian package, made by CPack from the build: it holds exactly what
# cmake --install puts under /usr, depends only on packages that the
# archive has, and its orvantis-compile, unpacked with dpkg-deb -x, writes
# the build's tree of a real map. As root it is also installed with
# dpkg -i, run from the PATH, and removed again.
# Usage: package_test.sh BUILD SOURCE WORK
set -euo pipefail
build=$1 source=$2 work=$3
fail() {
  echo "FAIL: $*"
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/packages/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Everything that the install puts in place, nothing else.
DESTDIR=$work/installed cmake --install "$build" --prefix /usr >/dev/null
(cd "$work/installed" && find . ! -type d | sed 's|^\.||' | sort) >"$work/installed.list"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort >"$work/packaged.list"
diff "$work/installed.list" "$work/packaged.list" || fail "the package differs from the install (< install, > package)"

# Depends: the libraries the programs link, each a package of the archive.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(sed 's/([^)]*)//g; s/[,|]/ /g' <<<"$depends" | tr -s ' ' '\n')
for library in libc6 libstdc++6 libqt6widgets6; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library"
done
for name in $names; do
  apt-cache show --no-all-versions "$name" >/dev/null 2>&1 || fail "Depends names $name, which the archive does not have"
done

# The unpacked batch compiler writes the build's tree of a real map; the
# map's licence goes with the trees made from it.
dpkg-deb -x "$deb" "$work/root"
map=$source/tests/data/freedoom/freedoom2-MAP10-crop900.lin
cp "$source/tests/data/freedoom/FREEDOOM-COPYRIGHT.txt" "$work/"
"$build/tools/orvantis-compile/orvantis-compile" -q "$map" "$work/built.txt"
"$work/root/usr/bin/orvantis-compile" -q "$map" "$work/unpacked.txt" || fail "the unpacked orvantis-compile failed"
cmp "$work/built.txt" "$work/unpacked.txt" || fail "the unpacked orvantis-compile writes another tree"

# Every shared library that a packaged program names comes with a package
# that Depends names (the command-line tools may name none).
for program in "$work/root/usr/bin"/*; do
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  while read -r library path; do
    grep -qxF "$library" <<<"$needed" || continue
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null)
    owner=$(head -n 1 <<<"$owner" | cut -d: -f1)
    [ -n "$owner" ] || { fail "$(basename "$program") needs $path, which no installed package holds"; continue; }
    grep -qxF "$owner" <<<"$names" || fail "$(basename "$program") needs $library of $owner, which Depends lacks"
  done < <(ldd "$program" 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }')
done
[ "$("$work/root/usr/bin/orvantis" --version)" = "$("$build/tools/orvantis/orvantis" --version)" ] ||
  fail "the unpacked orvantis is not the build's"
echo "unpacked: orvantis-compile writes the build's tree of $(basename "$map")"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP dpkg -i: not root"
  exit 0
fi
if dpkg-query -W -f='${Status}' orvantis 2>/dev/null | grep -q 'ok installed'; then
  echo "SKIP dpkg -i: an orvantis package is installed on this machine already, and stays"
  exit 0
fi

# dpkg, waiting while another run of this test or a package manager has
# the database.
run_dpkg() {
  local try out
  for try in $(seq 60); do
    if out=$(flock -w 600 /var/lib/dpkg dpkg "$@" 2>&1); then
      return 0
    fi
    grep -qi 'lock' <<<"$out" || {
      echo "$out"
      return 1
    }
    sleep 5
  done
  echo "$out"
  return 1
}
installed=''
cleanup() { [ -z "$installed" ] || run_dpkg -r orvantis >/dev/null || true; }
trap cleanup EXIT

run_dpkg -i "$deb" || fail "dpkg -i $(basename "$deb")"
installed=1
[ "$(command -v orvantis-compile)" = /usr/bin/orvantis-compile ] || fail "orvantis-compile is not on the PATH"
[ "$(orvantis-compile --version)" = "$("$build/tools/orvantis-compile/orvantis-compile" --version)" ] ||
  fail "orvantis-compile --version: $(orvantis-compile --version)"
[ "$(man -w orvantis-compile)" = /usr/share/man/man1/orvantis-compile.1.gz ] || fail "man does not find orvantis-compile(1)"
if [ -f /usr/share/mime/globs2 ]; then
  grep -q ':text/x-orvantis-line-list:\*\.lin$' /usr/share/mime/globs2 || fail "the MIME database does not know *.lin"
fi
run_dpkg -r orvantis || fail "dpkg -r orvantis"
installed=''
[ ! -e /usr/bin/orvantis-compile ] || fail "dpkg -r left /usr/bin/orvantis-compile"
echo "dpkg -i, orvantis-compile --version, dpkg -r: done"
