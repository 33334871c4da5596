#!/bin/sh
# Runs a program on an X server of its own: starts Xvfb on a free display,
# runs the program there with Qt's X11 platform, stops the server again and
# passes the program's exit code on.
# The window tests and the demo's screenshot steps all run through here.
#   run-on-xvfb.sh PROGRAM [ARGS...]
set -u
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb=$!
if ! read -r display <"$fifo_dir/display"; then
    echo "run-on-xvfb.sh: Xvfb did not start:" >&2
    cat "$fifo_dir/xvfb.log" >&2
    exit 1
fi
mkdir -p "$fifo_dir/runtime" && chmod 700 "$fifo_dir/runtime"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_SESSION_TYPE=x11 XDG_RUNTIME_DIR="$fifo_dir/runtime" "$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
