# demo: zul game library modules
# Shows the zul modules at work: the zul-demo window when a display is
# present, otherwise zul-demo on SDL's dummy drivers (saving its screen) and
# the modules driven through real SDL events, a virtual joystick and the
# disk audio driver. Every step is bounded in time.
set -u
out="$C64KIT_OUT/zul"
mkdir -p "$out"
demo="$C64KIT_BIN/zul-demo"
if [ ! -x "$demo" ]; then
    echo "zul-demo was not built (looked for $demo)"
    exit 1
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Opening the zul-demo window for 15 seconds: press keys, move the mouse,"
    echo "press the mouse buttons, the space bar for a chime; Escape ends it early."
    if timeout 30 "$demo" -t 15 -s "$out/zul-demo-screen.bmp"; then
        echo "Last screen saved as $out/zul-demo-screen.bmp"
    else
        echo "zul-demo could not run on this display; start it yourself: $demo"
    fi
else
    echo "No display here. zul-demo is built at $demo;"
    echo "on a desktop start it as: $demo   (Escape quits, space plays a chime)"
    echo "Running it for one second on SDL's dummy video and audio drivers..."
    if SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 "$demo" -t 1 \
            -s "$out/zul-demo-screen.bmp"; then
        echo "Its screen: $out/zul-demo-screen.bmp"
    else
        echo "zul-demo failed on the dummy drivers"
    fi
fi

echo "The modules driven through SDL without a display (keys and mouse as SDL events,"
echo "a virtual joystick, the mixer on the disk audio driver):"
for name in events joystick mixer samples raw input; do
    t="$C64KIT_BIN/zul_${name}_test"
    if [ ! -x "$t" ]; then
        echo "  zul_${name}_test was not built in $C64KIT_BIN"
        continue
    fi
    if timeout 60 "$t" > "$out/zul_${name}_test.log" 2>&1; then
        passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) .*/\1/p' "$out/zul_${name}_test.log")
        echo "  zul_${name}_test: all $passed tests passed"
    else
        echo "  zul_${name}_test FAILED, see $out/zul_${name}_test.log"
    fi
done
echo "Logs are in $out"
