#!/bin/bash
# The bash completion script, loaded as bash-completion loads it, completes
# option values, switches and file names of the kit's programs.
#   check_bash_completion.sh COMPLETION_SCRIPT
set -u
source "$1" || exit 1
status=0

# Completes the words given (the last one is the word being completed) and
# compares the candidates with the expected list.
expect() {
    local expected=$1; shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    local function
    function=$(complete -p "$1" 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    if [ -z "$function" ]; then
        echo "no completion for $1"
        status=1
        return
    fi
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got="${COMPREPLY[*]}"
    if [ "$got" != "$expected" ]; then
        echo "[$*]: got '$got', expected '$expected'"
        status=1
    fi
}

cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
touch picture.png game.prg

expect "multicolour multicolour-interlaced multicolour-cells" glint64-convert --mode m
expect "fli fli-interlaced" glint64-convert --mode = fl
expect "--palette" glint64-convert --pal
expect "light-red light-green light-blue light-grey" glint64-convert --border light-
expect "picture.png" glint64-convert --mode fli pic
expect "xy x2 x4 x8" kelp-encode -d x
expect "classic nearest" kelp-encode --levels ""
expect "-r -b -x" squeezo game.prg out.sq -
expect "--help --version" squeezo --
expect "game.prg" squeezo ga
expect "0 1 2 3" shapegrab ram.bin ""
expect "" diskpull image.d64 ga
expect "game.prg" diskpull image.d64 name ga
exit $status
