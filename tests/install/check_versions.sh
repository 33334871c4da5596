#!/bin/sh
# Every program answers --version with its name and the kit's version, exit
# status 0, without a display (the window programs answer before Qt starts).
#   check_versions.sh VERSION PROGRAM...
set -u
version=$1; shift
status=0
for program in "$@"; do
    name=$(basename "$program")
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version 2>&1)
    rc=$?
    if [ "$rc" -ne 0 ] || [ "$out" != "$name $version" ]; then
        echo "$name --version: exit status $rc, printed '$out', expected '$name $version'"
        status=1
    fi
done
exit $status
