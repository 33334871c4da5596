#!/bin/sh
# The manual pages render with man and no warning, and each has the sections
# a reader looks for.
#   check_man_pages.sh MAN_FOLDER PAGE...
set -u
folder=$1; shift
status=0
for page in "$@"; do
    file=$folder/$page.1
    if [ ! -f "$file" ]; then
        echo "$page: no page $file"
        status=1
        continue
    fi
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: man warns:"
        echo "$warnings"
        status=1
    fi
    text=$(MANWIDTH=80 man -l "$file" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        if ! printf '%s\n' "$text" | grep -qx "$section"; then
            echo "$page: no section $section"
            status=1
        fi
    done
done
exit $status
