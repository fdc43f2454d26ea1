#!/usr/bin/env bash
# Saving through the real programs, one row a case: a target of some
# kind and a fault around it, the user, umask and file-size limit of the
# save; then the exit status, the message, the bytes the target holds,
# the kind, mode, owner, link count and inode of each file named, and no
# temporary left anywhere.
#
# Usage: save_table.sh ORVANTIS-COMPILE ORVANTIS-HEADLESS SOURCE-DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/table.sh"

#   name                       setup                   input    runner              exit message bytes  files after
row new-file                   none                    room     nobody              0 ok    new   out.txt=f,644,N,1,*
row new-file-umask-0277        none                    room     nobody,umask=0277   0 ok    new   out.txt=f,400,N,1,*
row new-file-umask-0222        none                    room     nobody,umask=0222   0 ok    new   out.txt=f,444,N,1,*
row replaced-keeps-mode        file-640                room     nobody              0 ok    new   out.txt=f,640,N,1,new
row read-only-target           file-444                room     nobody              3 open  old   out.txt=f,444,N,1,same
row root-keeps-owner-group     other-file-640          room     root                0 ok    new   out.txt=f,640,O,1,new
row owner-lost-drops-setid     other-setid-6777        room     nobody              0 ok    new   out.txt=f,777,N,1,new
row hard-link                  hard-link               room     nobody              0 ok    new   out.txt=f,644,N,2,same other-name.txt=f,644,N,2,same
row symlink                    symlink                 room     nobody              0 ok    new   out.txt=l,777,N,1,same trees/real.txt=f,600,N,1,same
row symlink-loop               loop                    room     nobody              3 open  -     out.txt=l,777,*,1,same loop.txt=l,777,*,1,same
row dangling-link              dangling                room     nobody              0 ok    new   out.txt=l,777,*,1,same trees/later.txt=f,644,N,1,*
row dangling-link-closed       dangling-closed         room     nobody              3 open  none  out.txt=l,777,*,1,same closed/later.txt=absent
row fifo-no-reader             fifo                    room     nobody              3 open  -     out.txt=p,666,*,1,same
row fifo-reader                fifo-reader             room     nobody              0 ok    new   out.txt=p,666,*,1,same
row closed-folder-new-file     closed-folder           room     nobody              3 open  none  out.txt=absent
row closed-folder-in-place     closed-folder-file      room     nobody              0 ok    new   out.txt=f,666,N,1,same
row write-only-folder-new      write-only-folder       room     nobody              0 ok    new   out.txt=f,644,N,1,*
row write-only-folder-replace  write-only-folder-file  room     nobody              0 ok    new   out.txt=f,640,N,1,new
row sticky-other-user-file     sticky-other-file       room     nobody              0 ok    new   out.txt=f,666,O,1,same
row size-limit-replace         file-640                grid-999 nobody,fsize=8      3 write old   out.txt=f,640,N,1,same
row size-limit-new-file        none                    grid-999 nobody,fsize=8      3 write none  out.txt=absent
row size-limit-symlink         symlink                 grid-999 nobody,fsize=8      3 write old   out.txt=l,777,N,1,same trees/real.txt=f,600,N,1,same
row size-limit-hard-link       hard-link               grid-999 nobody,fsize=8      3 write old   out.txt=f,644,N,2,same

# --- The desktop program through its save dialog, where a FIFO without
# a reader must not hang the window and a refused target is kept.
after_compile=$'menu 2\nopen '"$work/in/room.lin"$'\nmenu 4\nok\nmenu 3'

# dialog_row NAME SETUP MESSAGES BYTES [PATH=DESCRIPTION]...
dialog_row() {
  local name=$1 setup=$2 want=$3 want_bytes=$4
  shift 4
  d=$work/rows/$name
  target=out.txt
  got=
  mkdir -p "$d"
  owned "$d"
  chmod 755 "$d"
  "setup_$setup"
  local -A before=()
  local spec
  for spec in "$@"; do before[${spec%%=*}]=$(inode "$d/${spec%%=*}"); done
  local answer=
  if [ "$want" != "Successful compile" ]; then answer=$'\nok'; fi
  printf '%s\nsave %s%s\nmenu 1\n' "$after_compile" "$target" "$answer" >"$d.scn"
  chmod 644 "$d.scn"
  local code=0
  (cd "$d" && unprivileged timeout 20 "$headless" "$d.scn" >"$d.out" 2>"$d.err") || code=$?
  local problems=() messages
  messages=$(sed -n 's/^message "\(.*\)"$/\1/p' "$d.out")
  [ "$code" -eq 0 ] || problems+=("exit $code ($(head -c 300 "$d.err"))")
  [ "$messages" = "$want" ] || problems+=("messages '$messages', wanted '$want'")
  [ ! -s "$d.err" ] || problems+=("stderr $(head -c 300 "$d.err")")
  bytes_are "$want_bytes" room || problems+=("bytes: not $want_bytes")
  local path actual
  for spec in "$@"; do
    path=${spec%%=*}
    actual=$(described "$d/$path" "${before[$path]}")
    matches "$actual" "${spec#*=}" || problems+=("$path is $actual, wanted ${spec#*=}")
  done
  [ -z "$(strays "$d")" ] || problems+=("left behind: $(strays "$d")")
  if [ ${#problems[@]} -eq 0 ]; then pass; else fail "$name: $(printf '%s; ' "${problems[@]}")"; fi
}

opened=$'Successful compile\nFailed to open output BSP file'
dialog_row dialog-fifo-no-reader fifo "$opened" - out.txt=p,666,*,1,same
dialog_row dialog-read-only-target file-444 "$opened" old out.txt=f,444,N,1,same
dialog_row dialog-symlink symlink "Successful compile" new out.txt=l,777,N,1,same trees/real.txt=f,600,N,1,same

finish
