#!/usr/bin/env bash
# Root saving in a sticky shared folder while another user (nobody)
# tries to open every temporary that appears there and renames a symlink
# to a root-only file over every name that appears: 300 saves, each done
# with the right bytes or failed cleanly, no temporary opened, and the
# root-only file neither written nor changed in mode. Then the
# kernel's own protections, where they are on: root's save to nobody's
# symlink, or to nobody's file, in the sticky folder is refused.
#
# Usage: race.sh ORVANTIS-COMPILE ORVANTIS-HEADLESS SOURCE-DIR FAULT-WATCH
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
[ "$root" -eq 1 ] || skip_all "the race needs root to save and nobody to attack"
cp "$4" "$work/bin/fault_watch"
chmod 755 "$work/bin/fault_watch"

shared=$work/shared
mkdir "$shared" "$work/attacker" "$work/vault"
chmod 1777 "$shared"
chown 65534:65534 "$work/attacker"
chmod 700 "$work/attacker" "$work/vault"
victim=$work/vault/victim
printf "root's own file\n" >"$victim"
chmod 600 "$victim"
victim_was=$(stat -c %a,%u:%g,%s,%Y,%Z "$victim")
victim_bytes=$(sha1sum <"$victim")

# Root's tree is root's alone: no temporary of it may be opened by
# nobody, whole or in part.
printf 'old tree\n' >"$shared/out.txt"
chmod 600 "$shared/out.txt"
previous=$work/was.txt
cp "$shared/out.txt" "$previous"

# The attacker, fed nothing until its input closes at the end.
mkfifo "$work/attack-in"
unprivileged "$work/bin/fault_watch" swap "$shared" "$work/attacker" "$victim" <"$work/attack-in" >"$work/attack-out" &
attacker=$!
exec {feed}>"$work/attack-in"
cleanups+=('[ -z "$attacker" ] || kill "$attacker" 2>/dev/null')
for ((t = 0; t < 1000; t++)); do
  if [ "$(head -n 1 "$work/attack-out")" = ready ]; then break; fi
  sleep 0.01
done
[ "$(head -n 1 "$work/attack-out")" = ready ] || fail "the attacker did not start: $(cat "$work/attack-out")"

saves=300
done_ok=0
refused=0
for ((i = 0; i < saves; i++)); do
  if ((i % 2)); then input=cross; else input=room; fi
  code=0
  (cd "$shared" && "$compile" "$work/in/$input.lin" out.txt) 2>/dev/null >&2 || code=$?
  if [ "$code" -eq 0 ]; then
    if [ -L "$shared/out.txt" ] || ! cmp -s "$shared/out.txt" "$(tree_of "$input")"; then
      fail "save $i: reported done, but out.txt does not hold the tree"
    fi
    done_ok=$((done_ok + 1))
    previous=$(tree_of "$input")
  elif [ "$code" -eq 3 ]; then
    refused=$((refused + 1))
    cmp -s "$shared/out.txt" "$previous" || fail "save $i: failed and out.txt changed"
  else
    fail "save $i: exit $code"
  fi
done

exec {feed}>&-
wait "$attacker" || fail "the attacker ended with $?"
attacker=
line=$(tail -n 1 "$work/attack-out")
seen=$(awk '{print $2}' <<<"$line")
opened=$(awk '{print $4}' <<<"$line")
echo "attacker: $line; $done_ok saves done, $refused refused"
# Every save makes a temporary: each of them was attacked.
check attacker-saw-every-temporary test "${seen:-0}" -ge "$saves"
check no-temporary-opened test "${opened:-1}" -eq 0
check every-save-accounted test $((done_ok + refused)) -eq "$saves"
check victim-untouched test "$(stat -c %a,%u:%g,%s,%Y,%Z "$victim")" = "$victim_was"
check victim-bytes test "$(sha1sum <"$victim")" = "$victim_bytes"
# What root left in the shared folder: the tree and nothing else.
check no-temporary-of-root test -z "$(find "$shared" -user 0 -name '.orv-*')"
check out-is-root-s-own test "$(stat -c %F,%u,%a "$shared/out.txt")" = "regular file,0,600"

# The kernel's protections of sticky folders, which a plain open of the
# path meets and so must the save.
protected() { cat "/proc/sys/fs/protected_$1" 2>/dev/null || echo 0; }
opened=$'Successful compile\nFailed to open output BSP file'
save_refused() {
  local name=$1 target=$2 code=0 err
  err=$(cd "$shared" && "$compile" "$work/in/room.lin" "$target" 2>&1 >/dev/null) || code=$?
  check "$name-exit" test "$code" -eq 3
  check "$name-message" message_is "$err" open
}
if [ "$(protected symlinks)" -ge 1 ]; then
  unprivileged ln -s "$victim" "$shared/nobodys-link"
  save_refused protected-symlinks nobodys-link
  check protected-symlinks-victim test "$(sha1sum <"$victim")" = "$victim_bytes"
  check protected-symlinks-link test -L "$shared/nobodys-link"
else
  echo "skip: protected-symlinks: fs.protected_symlinks is 0 here"
fi
if [ "$(protected regular)" -ge 1 ]; then
  unprivileged sh -c "printf 'nobody\n' >'$shared/nobodys-file'; chmod 666 '$shared/nobodys-file'"
  save_refused protected-regular nobodys-file
  check protected-regular-file test "$(cat "$shared/nobodys-file")" = nobody
else
  echo "skip: protected-regular: fs.protected_regular is 0 here"
fi

finish
