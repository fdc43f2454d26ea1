#!/bin/sh
# orvantis reads its command line before it needs a display: --help,
# --version and a wrong usage answer with no display at all.
# Usage: command_line_test.sh ORVANTIS VERSION
program=$1
version=$2
failures=0
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# expect STATUS STDOUT-FIRST-LINE STDERR-FIRST-LINE ARGS...
expect() {
    status=$1 want_out=$2 want_err=$3
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" >"$out" 2>"$err"
    got=$?
    if [ "$got" -ne "$status" ] || [ "$(head -n 1 "$out")" != "$want_out" ] || [ "$(head -n 1 "$err")" != "$want_err" ]; then
        echo "FAIL: orvantis $*: status $got (expected $status)"
        echo "stdout:"; cat "$out"
        echo "stderr:"; cat "$err"
        failures=$((failures + 1))
    else
        echo "ok: orvantis $*"
    fi
}

expect 0 "usage: orvantis [--pool N] [FILE.LIN]" "" --help
expect 0 "orvantis $version" "" --version room.lin
expect 64 "" "orvantis: --pool takes a number of records from 6 to 100000000, not 0" --pool 0 room.lin
# Qt's own options are not taken: the command line is the program's.
expect 64 "" "orvantis: unknown option -p" -platform offscreen
[ "$failures" -eq 0 ]
