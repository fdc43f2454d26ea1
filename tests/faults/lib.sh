# Shared by the save fault scripts: a work folder that everyone may
# enter, the programs copied into it (the build tree may be closed to
# nobody), the users the cases run as, and the tally.
#
# Permissions do not bite root, so as root the steps that need them run
# as nobody (65534), and files of a second user belong to 65533.
#
# Usage: source lib.sh ORVANTIS-COMPILE ORVANTIS-HEADLESS SOURCE-DIR

src=$3
work=$(mktemp -d)
cleanups=()
on_exit() {
  local c
  for c in "${cleanups[@]}"; do eval "$c" || true; done
  chmod -R u+rwX "$work" 2>/dev/null
  rm -rf "$work"
}
trap on_exit EXIT
chmod 755 "$work"
mkdir "$work/bin" "$work/in"
cp "$1" "$work/bin/orvantis-compile"
cp "$2" "$work/bin/orvantis-headless"
cp "$src/examples/room.lin" "$src/examples/cross.lin" "$src/tests/stress/grid-999.lin" "$work/in/"
chmod 755 "$work/bin" "$work/bin"/* "$work/in"
chmod 644 "$work/in"/*
compile=$work/bin/orvantis-compile
headless=$work/bin/orvantis-headless

if [ "$(id -u)" -eq 0 ]; then
  root=1
  nobody=65534:65534
  other=65533:65533
  unprivileged() { setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; }
  as_other() { setpriv --reuid=65533 --regid=65533 --clear-groups -- "$@"; }
else
  root=0
  nobody=$(id -u):$(id -g)
  other=
  unprivileged() { "$@"; }
fi

# shellcheck source=../common/tally.sh
. "$src/tests/common/tally.sh"
check() {
  local name=$1
  shift
  if "$@"; then pass; else fail "$name: $*"; fi
}
# Not run here at all: ctest counts the script as skipped.
skip_all() {
  echo "skipped: $1"
  exit 77
}

# The trees the inputs compile to, made once by a plain save.
tree_of() { echo "$work/in/$1.txt"; }
for input in room cross grid-999; do
  "$compile" "$work/in/$input.lin" "$(tree_of "$input")" 2>/dev/null || fail "making the tree of $input"
done
cmp -s "$(tree_of room)" "$src/examples/room.txt" || fail "room.txt differs from the example"

# The temporaries of saves left anywhere under a folder.
strays() { find "$1" -name '.orv-*' 2>/dev/null; }

# stderr of a save as the table states it: "ok", or the failure's
# message after "Successful compile". Lines after the message (the
# system's reason) are not compared.
message_is() {
  local err=$1 want=$2
  case $want in
    ok) [ "$err" = "Successful compile" ] ;;
    open) [ "$(head -n 2 <<<"$err")" = $'Successful compile\nFailed to open output BSP file' ] ;;
    write) [ "$(head -n 2 <<<"$err")" = $'Successful compile\nFailed to write output BSP file' ] ;;
    *) return 1 ;;
  esac
}
