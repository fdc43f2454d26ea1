# The table of save cases shared by the fault scripts: setups of the
# target and its folder, the run of the batch compiler, and the checks
# of a row. Sourced after lib.sh.

old=$'old tree\n'

# --- Setups: each fills the row's folder $d (owned by the saving user,
# mode 755) and may change $target (out.txt), set $reader, or mount
# something there and set $unmount. One that needs a second user returns
# 2 when not run as root.

needs_root() { [ "$root" -eq 1 ] || return 2; }
owned() { if [ "$root" -eq 1 ]; then chown -h "$nobody" "$@"; fi; }
# old_file NAME MODE [OWNER]: the old tree, the saving user's unless named.
old_file() {
  printf '%s' "$old" >"$d/$1"
  if [ -n "${3:-}" ]; then chown "$3" "$d/$1"; else owned "$d/$1"; fi
  chmod "$2" "$d/$1"
}
folder() {
  mkdir "$d/$1"
  owned "$d/$1"
}

setup_none() { :; }
setup_file-640() { old_file out.txt 640; }
setup_file-444() { old_file out.txt 444; }
setup_other-file-640() { needs_root && old_file out.txt 640 "$other"; }
setup_other-setid-6777() { needs_root && chmod 777 "$d" && old_file out.txt 6777 "$other"; }
setup_hard-link() { old_file out.txt 644 && ln "$d/out.txt" "$d/other-name.txt"; }
setup_symlink() { folder trees && old_file trees/real.txt 600 && ln -s trees/real.txt "$d/out.txt" && owned "$d/out.txt"; }
setup_loop() { ln -s loop.txt "$d/out.txt" && ln -s out.txt "$d/loop.txt"; }
setup_dangling() { folder trees && ln -s trees/later.txt "$d/out.txt"; }
# A folder the saving user may not write: root's, or one closed to self.
setup_dangling-closed() {
  mkdir "$d/closed"
  if [ "$root" -eq 0 ]; then chmod 555 "$d/closed"; fi
  ln -s closed/later.txt "$d/out.txt"
}
setup_fifo() { mkfifo -m 666 "$d/out.txt"; }
# A reader that holds the FIFO open for the save and reads it after.
setup_fifo-reader() {
  mkfifo -m 666 "$d/out.txt"
  exec {reader}<>"$d/out.txt"
}
setup_closed-folder() { chmod 555 "$d"; }
setup_closed-folder-file() { old_file out.txt 666 && chmod 555 "$d"; }
setup_write-only-folder() { chmod 333 "$d"; }
setup_write-only-folder-file() { old_file out.txt 640 && chmod 333 "$d"; }
# Another user's writable file in a sticky folder that is root's.
setup_sticky-other-file() { needs_root && chown root "$d" && chmod 1777 "$d" && old_file out.txt 666 "$other"; }

# --- Running and checking

# run RUNNER INPUT: the batch compiler in $d on INPUT.lin, saving to
# $target; prints its stderr. RUNNER: nobody, root or other, then
# umask=MASK and fsize=KILOBYTES, comma-separated. stderr goes through a
# pipe, which the file-size limit does not reach; SIGXFSZ is left as its
# default would end the program.
run() {
  local user=nobody mask=022 fsize=unlimited opt as=unprivileged
  local -a opts
  IFS=, read -ra opts <<<"$1"
  for opt in "${opts[@]}"; do
    case $opt in
      umask=*) mask=${opt#umask=} ;;
      fsize=*) fsize=${opt#fsize=} ;;
      *) user=$opt ;;
    esac
  done
  case $user in
    root) as= ;;
    other) as=as_other ;;
  esac
  (cd "$d" && umask "$mask" && ulimit -f "$fsize" && $as timeout 20 "$compile" "$work/in/$2.lin" "$target") 2>&1 >/dev/null
}

inode() { if [ -e "$1" ] || [ -L "$1" ]; then stat -c %i "$1"; fi; }

# What a file is, as the table states it: kind (f, l, p, d), mode,
# owner, links, inode (same or new against the inode before), or absent.
described() {
  local path=$1 before=$2 kind
  if [ ! -e "$path" ] && [ ! -L "$path" ]; then
    echo absent
    return
  fi
  case $(stat -c %F "$path") in
    "symbolic link") kind=l ;;
    "regular file" | "regular empty file") kind=f ;;
    fifo) kind=p ;;
    directory) kind=d ;;
    *) kind='?' ;;
  esac
  local now
  now=$(stat -c %i "$path")
  echo "$kind,$(stat -c %a,%u:%g,%h "$path"),$([ "$now" = "$before" ] && echo same || echo new)"
}

# matches ACTUAL WANTED: field by field, * matching anything; N, O and R
# stand for the saving user, the second user and root.
matches() {
  local -a got want
  IFS=, read -ra got <<<"$1"
  IFS=, read -ra want <<<"$2"
  [ ${#got[@]} -eq ${#want[@]} ] || return 1
  local i w
  for i in "${!want[@]}"; do
    w=${want[$i]}
    case $w in
      N) w=$nobody ;;
      O) w=$other ;;
      R) w=0:0 ;;
    esac
    [ "$w" = '*' ] || [ "$w" = "${got[$i]}" ] || return 1
  done
}

# The bytes the row leaves, through $target: new (INPUT's tree), old, none
# (nothing there) or - (not compared).
bytes_are() {
  local want=$1 input=$2 file=$d/$target
  if [ -n "${got:-}" ]; then file=$got; fi
  case $want in
    new) cmp -s "$file" "$(tree_of "$input")" ;;
    old) printf '%s' "$old" | cmp -s - "$file" ;;
    none) [ ! -e "$file" ] ;;
    -) true ;;
  esac
}

# row NAME SETUP INPUT RUNNER EXIT MESSAGE BYTES [PATH=DESCRIPTION]...
row() {
  local name=$1 setup=$2 input=$3 runner=$4 want_exit=$5 want_msg=$6 want_bytes=$7
  shift 7
  d=$work/rows/$name
  target=out.txt
  reader=
  got=
  unmount=
  mkdir -p "$d"
  owned "$d"
  chmod 755 "$d"
  local status=0
  "setup_$setup" || status=$?
  if [ "$status" -eq 2 ]; then
    echo "skip: $name: needs root for a second user"
    return
  elif [ "$status" -ne 0 ]; then
    fail "$name: setup $setup"
    return
  fi
  local -A before=()
  local spec
  for spec in "$@"; do before[${spec%%=*}]=$(inode "$d/${spec%%=*}"); done

  local code=0 err
  err=$(run "$runner" "$input") || code=$?
  if [ -n "$reader" ]; then
    got=$d.got
    timeout 5 head -c "$(stat -c %s "$(tree_of "$input")")" <&"$reader" >"$got" || true
    exec {reader}<&-
  fi

  local problems=()
  [ "$code" -eq "$want_exit" ] || problems+=("exit $code, wanted $want_exit")
  message_is "$err" "$want_msg" || problems+=("stderr '$err', wanted $want_msg")
  chmod u+rwx "$d"
  bytes_are "$want_bytes" "$input" || problems+=("bytes: not $want_bytes")
  local path actual
  for spec in "$@"; do
    path=${spec%%=*}
    actual=$(described "$d/$path" "${before[$path]}")
    matches "$actual" "${spec#*=}" || problems+=("$path is $actual, wanted ${spec#*=}")
  done
  local left
  left=$(strays "$d")
  [ -z "$left" ] || problems+=("left behind: $left")
  if [ -n "$unmount" ]; then umount "$unmount" || problems+=("umount $unmount"); fi
  if [ ${#problems[@]} -eq 0 ]; then pass; else fail "$name: $(printf '%s; ' "${problems[@]}")"; fi
}

