# demo: The Kelp window
# With a display, says how to start the encoder's window. Without one, runs a
# short encode of the demo clip through the real window on a virtual X
# display (Xvfb) and saves pictures of the main window while the centroid
# merge runs and after reindexing, the Delta Compresser window and the About
# window.
set -eu
out="$C64KIT_OUT/kelp-window"
clip="$C64KIT_OUT/kelp/cat-pan.mkv"

if [ -n "${DISPLAY:-}" ]; then
    echo "Start the encoder window with: $C64KIT_BIN/kelp"
    echo "(File > Load AVI, then BSM/Prune, Cluster, C64 Reindex, Compress; the demo clip is $clip)"
    exit 0
fi
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "No display and no Xvfb: skipping the window pictures"
    exit 0
fi

rm -rf "$out"
mkdir -p "$out"
# A display number nobody uses.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
runtime=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$runtime"' EXIT
i=0
while [ ! -e "/tmp/.X11-unix/X$n" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
if [ ! -e "/tmp/.X11-unix/X$n" ]; then
    echo "Xvfb did not start: skipping the window pictures"
    exit 0
fi

status=0
DISPLAY=":$n" XDG_RUNTIME_DIR="$runtime" "$C64KIT_BIN/kelp-screenshots" "$clip" "$out" 24 \
    >"$out/shots.log" 2>&1 || status=$?
grep '^Saved' "$out/shots.log" | sed 's/^/   /' || true
if [ "$status" -ne 0 ]; then
    echo "kelp-screenshots failed:" >&2
    cat "$out/shots.log" >&2
    exit "$status"
fi
rm -f "$out/shots.log"
echo "   (the main window during Cluster and after C64 Reindex; the Delta Compresser on frame 2; About)"
if [ ! -f "$out/kelp-merging.png" ]; then
    echo "   The picture during Cluster was not taken: the merge was not caught while it ran."
fi
