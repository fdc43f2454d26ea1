#!/usr/bin/env bash
# Faults of the machine around a load and a save, through the batch
# compiler and through the desktop program's dialogs (orvantis-headless):
# a full device, a file system that takes no more bytes, folders that
# take no file, unreadable and missing input, a path too long for the
# save dialog. Each gives its message, and no file is damaged or left
# half-written.
#
# Permissions do not bite root, so when run as root the steps that need
# them run as nobody, with the programs and files copied where nobody
# can reach them.
#
# Usage: faults.sh ORVANTIS-COMPILE ORVANTIS-HEADLESS SOURCE-DIR
set -euo pipefail

src=$3
work=$(mktemp -d)
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/bin"
cp "$1" "$work/bin/orvantis-compile"
cp "$2" "$work/bin/orvantis-headless"
chmod 755 "$work/bin" "$work/bin"/*
compile=$work/bin/orvantis-compile
headless=$work/bin/orvantis-headless
room=$src/examples/room.txt

# shellcheck source=../common/tally.sh
. "$src/tests/common/tally.sh"

if [ "$(id -u)" -eq 0 ]; then
  unprivileged() { setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; }
else
  unprivileged() { "$@"; }
fi

# A fresh folder of a case, readable by everyone, holding room.lin.
fresh() {
  local dir=$work/$1
  mkdir -p "$dir"
  cp "$src/examples/room.lin" "$dir/"
  chmod 755 "$dir"
  chmod 644 "$dir/room.lin"
  echo "$dir"
}

# What a folder holds, names and bytes, to compare before and after.
listing() { (cd "$1" && find . -mindepth 1 -printf '%p %y %s %m %l\n' | sort && find . -type f -readable -exec sha1sum {} + | sort); }

# A file system that takes no more bytes: a file-size limit of 0, with
# the signal of going past it ignored so that writes fail instead.
limited() { (trap '' XFSZ && ulimit -f 0 && exec "$@"); }

# compile NAME DIR WANT-EXIT WANT-STDERR [unprivileged|limited] ARGS...:
# runs the batch compiler in DIR, compares its exit status and stderr.
compile() {
  local name=$1 dir=$2 want_code=$3 want_err=$4 runner=
  shift 4
  case "${1:-}" in
    unprivileged | limited)
      runner=$1
      shift
      ;;
  esac
  local code=0 err
  # stderr through a pipe, so that a file-size limit does not reach it.
  err=$(cd "$dir" && $runner "$compile" "$@" 2>&1 >/dev/null) || code=$?
  if [ "$code" -ne "$want_code" ]; then
    fail "$name: exit $code, wanted $want_code ($err)"
  elif [ "$err" != "$want_err" ]; then
    fail "$name: stderr '$err', wanted '$want_err'"
  else
    pass
  fi
}

# headless NAME DIR WANT-MESSAGES [unprivileged] < SCENARIO: runs the
# scenario in DIR; exit 0 and exactly these message boxes, in order.
headless() {
  local name=$1 dir=$2 want=$3 runner=
  if [ "${4:-}" = unprivileged ]; then runner=unprivileged; fi
  cat >"$work/$name.scn"
  chmod 644 "$work/$name.scn"
  local code=0
  (cd "$dir" && $runner "$headless" "$work/$name.scn" >"$work/$name.out" 2>"$work/$name.err") || code=$?
  local got
  got=$(sed -n 's/^message "\(.*\)"$/\1/p' "$work/$name.out")
  if [ "$code" -ne 0 ]; then
    fail "$name: exit $code ($(head -c 300 "$work/$name.err"))"
  elif [ "$got" != "$want" ]; then
    fail "$name: messages '$got', wanted '$want'"
  elif [ -s "$work/$name.err" ]; then
    fail "$name: stderr $(head -c 300 "$work/$name.err")"
  else
    pass
  fi
}

same_listing() {
  if [ "$(listing "$2")" = "$3" ]; then pass; else fail "$1: $2 changed: $(listing "$2")"; fi
}

same_bytes() {
  if cmp -s "$2" "$3"; then pass; else fail "$1: $2 differs from $3"; fi
}

# check NAME CONDITION...: one more assertion on the file system.
check() {
  local name=$1
  shift
  if "$@"; then pass; else fail "$name: $*"; fi
}

is_full_device() { [ -c "$1" ] && [ "$(stat -c %t:%T "$1")" = 1:7 ]; }

ok=$'Successful compile'
write_failed=$'Successful compile\nFailed to write output BSP file'
open_failed=$'Successful compile\nFailed to open output BSP file'

# Desktop actions before a save: load room.lin, compile, answer the box.
load_compile=$'menu 2\nopen room.lin\nmenu 4\nok\nmenu 3'

# --- Saving to a full device: written in place, and left a device.
dir=$(fresh device)
compile device-full "$dir" 3 "$write_failed"$'\n/dev/full: No space left on device' room.lin /dev/full
check device-full is_full_device /dev/full
headless device-full-dialog "$dir" "Successful compile"$'\n'"Failed to write output BSP file" <<<"$load_compile"$'\nsave /dev/full\nok\nmenu 1'
check device-full-dialog is_full_device /dev/full

# A full device of our own, in a folder that would take a temporary file
# to rename over it: still written in place.
if mknod "$work/device/full" c 1 7 2>/dev/null; then
  chmod 666 "$work/device/full"
  before=$(listing "$dir")
  compile own-device-full "$dir" 3 "$write_failed"$'\nfull: No space left on device' room.lin full
  check own-device-full is_full_device "$dir/full"
  same_listing own-device-full "$dir" "$before"
else
  echo "note: no mknod here; the full device of our own is not tried"
fi

# --- A folder that takes no new file.
dir=$(fresh locked)
mkdir "$dir/out"
printf 'old tree\n' >"$dir/out/read-only.txt"
: >"$dir/out/writable.txt"
chmod 444 "$dir/out/read-only.txt"
chmod 666 "$dir/out/writable.txt"
chmod 555 "$dir/out"
before=$(listing "$dir/out")
compile no-write-folder "$dir" 3 "$open_failed"$'\nout/new.txt: Permission denied' unprivileged room.lin out/new.txt
compile read-only-file-in-it "$dir" 3 "$open_failed"$'\nout/read-only.txt: Permission denied' unprivileged room.lin out/read-only.txt
same_listing no-write-folder "$dir/out" "$before"
headless no-write-folder-dialog "$dir" "Successful compile"$'\n'"Failed to open output BSP file" unprivileged \
  <<<"$load_compile"$'\nsave out/new.txt\nok\nmenu 1'
same_listing no-write-folder-dialog "$dir/out" "$before"
# A writable file there is written in place, whole.
compile writable-file-in-it "$dir" 0 "$ok" unprivileged room.lin out/writable.txt
same_bytes writable-file-in-it "$dir/out/writable.txt" "$room"

# --- A folder as the output path.
dir=$(fresh folder-output)
mkdir "$dir/trees"
printf 'old tree\n' >"$dir/trees/kept.txt"
before=$(listing "$dir")
compile folder-output "$dir" 3 "$open_failed"$'\ntrees: Is a directory' room.lin trees
headless folder-output-dialog "$dir" "Successful compile"$'\n'"Failed to open output BSP file" \
  <<<"$load_compile"$'\nsave trees\nok\nmenu 1'
same_listing folder-output "$dir" "$before"

# --- A file system that takes no more bytes: the old tree stays byte
# for byte and no temporary file is left.
dir=$(fresh size-limit)
printf 'old tree\n' >"$dir/tree.txt"
before=$(listing "$dir")
compile size-limit-over-old "$dir" 3 "$write_failed"$'\ntree.txt: File too large' limited room.lin tree.txt
same_listing size-limit-over-old "$dir" "$before"
compile size-limit-new-file "$dir" 3 "$write_failed"$'\nnew.txt: File too large' limited room.lin new.txt
same_listing size-limit-new-file "$dir" "$before"
# Through a link: the link stays, and so does the file it names.
mkdir "$dir/trees"
printf 'old tree\n' >"$dir/trees/real.txt"
ln -s trees/real.txt "$dir/link.txt"
before=$(listing "$dir")
compile size-limit-through-link "$dir" 3 "$write_failed"$'\nlink.txt: File too large' limited room.lin link.txt
same_listing size-limit-through-link "$dir" "$before"
check size-limit-through-link test -L "$dir/link.txt"

# A save refused for its values changes nothing either.
printf '0,0,\n40000,0,\n2147483647,0,\n0,1, 8,0, 1\n' >"$dir/wide.lin"
before=$(listing "$dir")
compile no-16.16-form "$dir" 3 $'Successful compile\nValue out of 16.16 range; BSP tree not saved' wide.lin tree.txt
same_listing no-16.16-form "$dir" "$before"

# --- The save dialog's buffer holds 255 characters and the terminator.
dir=$(fresh long-path)
mkdir "$dir/d"
for length in 255 256 400; do
  name=$(printf 'd/%*s.txt' $((length - 6)) '' | tr ' ' x)
  [ ${#name} -eq "$length" ] || fail "long-path: made a path of ${#name}"
  if [ "$length" -le 255 ]; then
    headless "path-$length" "$dir" "Successful compile" <<<"$load_compile"$'\nsave '"$name"$'\nmenu 1'
    same_bytes "path-$length" "$dir/$name" "$room"
    rm -f "$dir/$name"
  else
    headless "path-$length" "$dir" "Successful compile"$'\n'"Failed to open output BSP file" \
      <<<"$load_compile"$'\nsave '"$name"$'\nok\nmenu 1'
    check "path-$length" test -z "$(ls -A "$dir/d")"
  fi
done

# --- Loading: a folder, an unreadable file, a path that does not exist.
# A failed load leaves the output alone.
dir=$(fresh load)
mkdir "$dir/folder.lin"
cp "$dir/room.lin" "$dir/secret.lin"
chmod 000 "$dir/secret.lin"
printf 'old tree\n' >"$dir/tree.txt"
chmod 666 "$dir/tree.txt"
before=$(listing "$dir")
compile load-folder "$dir" 1 $'folder.lin:1: Failed to read input line file\nfolder.lin: Is a directory' folder.lin tree.txt
compile load-unreadable "$dir" 1 $'secret.lin: Failed to open input line file\nsecret.lin: Permission denied' unprivileged secret.lin tree.txt
compile load-missing "$dir" 1 $'nowhere.lin: Failed to open input line file\nnowhere.lin: No such file or directory' nowhere.lin tree.txt
same_listing load-failures "$dir" "$before"
# The desktop program shows the dialog again after each.
headless load-folder-dialog "$dir" "Failed to read input line file" <<<$'menu 2\nopen folder.lin\nok\ncancel\nmenu 1'
headless load-unreadable-dialog "$dir" "Failed to open input line file" unprivileged \
  <<<$'menu 2\nopen secret.lin\nok\ncancel\nmenu 1'
headless load-missing-dialog "$dir" "Failed to open input line file" <<<$'menu 2\nopen nowhere.lin\nok\ncancel\nmenu 1'
for name in load-folder-dialog load-unreadable-dialog load-missing-dialog; do
  check "$name" test "$(grep -c '^open-dialog ' "$work/$name.out")" -eq 2
done
same_listing load-failure-dialogs "$dir" "$before"

finish
