# demo: The Kelp window
# With a display, says how to start the encoder's window. Without one, runs a
# short encode of the demo clip through the real window on a virtual X
# display (Xvfb) and saves pictures of the main window while the centroid
# merge runs and after reindexing, the Delta Compresser window and the About
# window.
set -eu
out="$C64KIT_OUT/kelp-window"
clip="$C64KIT_OUT/kelp/cat-pan.mkv"
slow="$out/cat-slow-pan.mkv"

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
# The same pan as the kelp-encode demo, four times as long (96 frames), so
# that the merge lasts long enough for the window's half-second progress
# poll to be photographed.
ffmpeg -nostdin -hide_banner -loglevel error -y -loop 1 -i "$C64KIT_ROOT/samples/chelsea.png" \
    -vf "crop=320:200:x='min(t*16,131)':y=40,fps=12" -t 8 -c:v ffv1 "$slow"
status=0
sh "$C64KIT_ROOT/scripts/run-on-xvfb.sh" "$C64KIT_BIN/kelp-screenshots" "$slow" "$out" 96 \
    >"$out/shots.log" 2>&1 || status=$?
grep '^Saved' "$out/shots.log" | sed 's/^/   /' || true
if [ "$status" -ne 0 ]; then
    echo "kelp-screenshots failed:" >&2
    cat "$out/shots.log" >&2
    exit "$status"
fi
rm -f "$out/shots.log"
if [ -f "$out/kelp-merging.png" ]; then
    echo "   (the main window during Cluster and after C64 Reindex; the Delta Compresser on frame 2; About)"
else
    echo "   (the main window after C64 Reindex; the Delta Compresser on frame 2; About. No picture"
    echo "    during Cluster: the merge ended within one 500 ms poll of the window's timer)"
fi
