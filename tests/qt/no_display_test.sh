#!/bin/sh
# orvantis where no window can be opened: exactly one line on stderr that
# names the programs needing no display, nothing on stdout, status not 0.
# Usage: no_display_test.sh ORVANTIS
program=$1
failures=0

check() {
    what=$1
    shift
    err=$(mktemp) out=$(mktemp)
    env "$@" "$program" >"$out" 2>"$err"
    status=$?
    lines=$(wc -l <"$err")
    if [ "$status" -eq 0 ] || [ "$lines" -ne 1 ] || [ -s "$out" ] ||
        ! grep -q "orvantis-compile" "$err" || ! grep -q "orvantis-headless" "$err"; then
        echo "FAIL ($what): status $status, stderr:"
        cat "$err"
        failures=$((failures + 1))
    else
        echo "ok ($what): $(cat "$err")"
    fi
    rm -f "$err" "$out"
}

check "no display named" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
check "a display nobody serves" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:31999
check "a platform that does not exist" QT_QPA_PLATFORM=nosuch
[ "$failures" -eq 0 ]
