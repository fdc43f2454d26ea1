#!/usr/bin/env bash
# Saves on file systems that are full, in the table of save cases: a
# small tmpfs with no free blocks or no free inodes, mounted for each row
# in a mount namespace of the test's own; and a target that is a mount
# point (a file bind-mounted on itself), which takes no rename. Run as
# nobody; mounting needs root and a mount namespace, so elsewhere the
# script is skipped with the reason.
#
# Usage: mounts.sh ORVANTIS-COMPILE ORVANTIS-HEADLESS SOURCE-DIR
set -euo pipefail

if [ -z "${ORVANTIS_MOUNT_NAMESPACE:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: mounting a tmpfs needs root"
    exit 77
  fi
  if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "skipped: no mount namespace may be made here (unshare --mount refused)"
    exit 77
  fi
  ORVANTIS_MOUNT_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/table.sh"

mkdir "$work/probe"
mount -t tmpfs -o size=64k tmpfs "$work/probe" 2>/dev/null || skip_all "a tmpfs may not be mounted here"
umount "$work/probe"

# tmpfs SIZE INODES: a file system of that size and number of inodes at
# $d, the saving user's, unmounted when the row ends.
tmpfs() {
  mount -t tmpfs -o "size=$1,nr_inodes=$2,mode=755,uid=${nobody%:*},gid=${nobody#*:}" tmpfs "$d" && unmount=$d
}
no_blocks() { cat /dev/zero >"$d/filler" 2>/dev/null || [ -s "$d/filler" ]; }
no_inodes() {
  local i=0
  while : 2>/dev/null >"$d/inode-$i"; do i=$((i + 1)); done
  [ "$i" -gt 0 ] || [ -e "$d/filler" ]
}

setup_full-file() { tmpfs 256k 64 && setup_file-640 && no_blocks; }
setup_full-symlink() { tmpfs 256k 64 && setup_symlink && no_blocks; }
setup_full-hard-link() { tmpfs 256k 64 && setup_hard-link && no_blocks; }
# The old tree is larger than the new one: its room is enough.
setup_full-symlink-large-old() {
  tmpfs 256k 64 && setup_symlink && cat "$(tree_of grid-999)" >"$d/trees/real.txt" && no_blocks
}
setup_no-inodes() { tmpfs 256k 16 && no_inodes; }
setup_no-inodes-file() { tmpfs 256k 16 && setup_file-640 && no_inodes; }
setup_no-room-file() { tmpfs 256k 16 && setup_file-640 && no_blocks && no_inodes; }
setup_bind-mounted-file() { setup_file-640 && mount --bind "$d/out.txt" "$d/out.txt" && unmount=$d/out.txt; }

#   name                       setup                   input    runner  exit message bytes files after
row no-blocks-replace          full-file               room     nobody  3 write old   out.txt=f,640,N,1,same
row no-blocks-symlink          full-symlink            grid-999 nobody  3 write old   out.txt=l,777,N,1,same trees/real.txt=f,600,N,1,same
row no-blocks-hard-link        full-hard-link          grid-999 nobody  3 write old   out.txt=f,644,N,2,same other-name.txt=f,644,N,2,same
row no-blocks-symlink-fits     full-symlink-large-old  room     nobody  0 ok    new   out.txt=l,777,N,1,same trees/real.txt=f,600,N,1,same
row no-inodes-in-place         no-inodes-file          room     nobody  0 ok    new   out.txt=f,640,N,1,same
row no-inodes-new-file         no-inodes               room     nobody  3 open  none  out.txt=absent
row no-inodes-no-blocks        no-room-file            grid-999 nobody  3 write old   out.txt=f,640,N,1,same
row mount-point-target         bind-mounted-file       room     nobody  0 ok    new   out.txt=f,640,N,1,same

check all-unmounted test -z "$(grep " $work/" /proc/self/mounts)"
finish
