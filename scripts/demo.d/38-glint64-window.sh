# demo: The Glint64 window
# With a display, says how to start the live converter. Without one, shows
# the coffee photograph on a virtual X display (Xvfb), puts the real Glint64
# window below it and saves pictures of the window in each of the seven
# modes, of the desktop with both windows, of the settings dialog beside the
# window, and of the About and Help boxes.
set -eu
out="$C64KIT_OUT/glint64-window"

if [ -n "${DISPLAY:-}" ]; then
    echo "Start the live converter with: $C64KIT_BIN/glint64"
    echo "(it shows the 320 x 200 region above its window as a C64 would; arrows move it,"
    echo " Ctrl+arrows choose the side it copies, 1-7 the mode, Ctrl+B saves, F1 lists the keys)"
    exit 0
fi
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "No display and no Xvfb: skipping the window pictures"
    exit 0
fi

rm -rf "$out"
mkdir -p "$out"
status=0
sh "$C64KIT_ROOT/scripts/run-on-xvfb.sh" "$C64KIT_BIN/glint64-screenshots" "$C64KIT_ROOT/samples/coffee.png" "$out" \
    >"$out/shots.log" 2>&1 || status=$?
grep '^wrote' "$out/shots.log" | sed 's/^/   /' || true
if [ "$status" -ne 0 ]; then
    echo "glint64-screenshots failed:" >&2
    cat "$out/shots.log" >&2
    exit "$status"
fi
rm -f "$out/shots.log"
echo "   (the window below the photograph, copying the region above it, in each mode)"
