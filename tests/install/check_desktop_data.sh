#!/bin/sh
# The desktop entries and the AppStream data pass their validators with no
# error, warning or hint.
#   check_desktop_data.sh DESKTOP_FILE... -- METAINFO_FILE...
set -u
status=0
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    out=$(desktop-file-validate "$1" 2>&1)
    if [ $? -ne 0 ] || [ -n "$out" ]; then
        echo "$out"
        status=1
    fi
    shift
done
[ $# -gt 0 ] && shift
for file in "$@"; do
    # --no-net: the screenshots are checked for form, not fetched.
    out=$(appstreamcli validate --pedantic --no-net --no-color "$file" 2>&1)
    if [ $? -ne 0 ] || printf '%s\n' "$out" | grep -q '^[EWIP]:'; then
        echo "$out"
        status=1
    fi
done
exit $status
