#!/usr/bin/env bash
# cmake --install into a fresh prefix puts every program with its manual
# page and bash completion, the desktop entry, its icon and the line
# list's MIME type, the examples and the licence where a desktop and a
# shell look for them.
# Usage: install_test.sh BUILD SOURCE PREFIX PROGRAM...
set -euo pipefail
build=$1 source=$2 prefix=$3
shift 3
# shellcheck source=../common/tally.sh
. "$(dirname "$0")/../common/tally.sh"
has() { [ -f "$prefix/$1" ] && pass || fail "not installed: $1"; }

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for program in "$@"; do
  [ -x "$prefix/bin/$program" ] && [ ! -d "$prefix/bin/$program" ] && pass || fail "not installed: bin/$program"
done
# Every program installed, also one that the list above misses.
for program in "$prefix"/bin/*; do
  has "share/man/man1/$(basename "$program").1.gz"
  has "share/bash-completion/completions/$(basename "$program")"
done

entry=$prefix/share/applications/orvantis.desktop
has share/applications/orvantis.desktop
for line in 'Type=Application' 'Exec=orvantis %f' 'Icon=orvantis' 'MimeType=text/x-orvantis-line-list;'; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate: $entry"
fi
has share/icons/hicolor/scalable/apps/orvantis.svg
has share/mime/packages/orvantis.xml
# The MIME database that a desktop builds from it maps *.lin to the type.
if command -v update-mime-database >/dev/null; then
  XDG_DATA_DIRS=$prefix/share update-mime-database "$prefix/share/mime"
  grep -q ':text/x-orvantis-line-list:\*\.lin$' "$prefix/share/mime/globs2" ||
    fail "the MIME database does not map *.lin to text/x-orvantis-line-list"
fi

for example in "$source"/examples/*.lin "$source"/examples/*.txt; do
  cmp -s "$example" "$prefix/share/orvantis/examples/$(basename "$example")" ||
    fail "example not installed as it is: $(basename "$example")"
done
cmp -s "$source/LICENSE" "$prefix/share/doc/orvantis/copyright" || fail "the licence is not installed as share/doc/orvantis/copyright"
finish
