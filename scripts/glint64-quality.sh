#!/bin/sh
# The quality table of Glint64's conversions: mean CIEDE2000 after a blur of
# sigma 1 (and without it), luma SSIM and milliseconds per picture, measured
# by glint64_quality over the bundled photographs (samples/*.png).
#
#   scripts/glint64-quality.sh [BUILD_DIR] [--peer]
#
# BUILD_DIR defaults to build; the program is built there first. With --peer,
# the free converter retropixels 0.8.1 is installed from npm into a scratch
# folder ($GLINT64_PEER_DIR, default /tmp/glint64-peer; never part of the
# build, the tests or run.sh) and scored the same way on the same 320 x 200
# sources, each mode with its default settings and its --colorspace choices.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=build
peer=0
for arg in "$@"; do
    case $arg in
    --peer) peer=1 ;;
    -h | --help)
        sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    -*)
        echo "glint64-quality.sh: unknown option $arg" >&2
        exit 1
        ;;
    *) build=$arg ;;
    esac
done
cmake --build "$root/$build" --target glint64_quality -j 2 >/dev/null
quality=$root/$build/bin/glint64_quality
set -- "$root"/samples/*.png
pictures="$*"

echo "== the modes that choose colours, every dither (matched in Colodore)"
$quality --mode hires-cells --mode multicolour-cells --mode fli --mode fli-interlaced \
    --dither floyd-steinberg --dither atkinson --dither classic --dither bayer4 --dither bayer8 \
    --dither blue-noise --dither none $pictures
echo "== palettes matched against (default dither)"
$quality --palette glint --palette pepto --palette colodore $pictures | tail -n +2
echo "== the live view's fast setting"
$quality --fast $pictures | tail -n +2
echo "== the original conversions"
$quality --match classic --dither classic --mode hires --mode multicolour --mode fli --mode fli-interlaced \
    $pictures | tail -n +2

[ "$peer" = 1 ] || exit 0
dir=${GLINT64_PEER_DIR:-/tmp/glint64-peer}
mkdir -p "$dir"
if [ ! -x "$dir/node_modules/.bin/retropixels" ]; then
    npm install --prefix "$dir" --no-audit --no-fund retropixels@0.8.1 >/dev/null
fi
rp=$dir/node_modules/.bin/retropixels
echo "== retropixels 0.8.1 (peer)"
printf 'setting\tblurred dE2000\tdE2000\tluma SSIM\ts per picture\n'
for setting in "bitmap multicolour:" "bitmap hires:-h" "fli:-m fli"; do
    name=${setting%%:*}
    options=${setting#*:}
    for space in xyz yuv rgb; do
        total=0
        sum="0 0 0 0"
        n=0
        for picture in $pictures; do
            base=$(basename "$picture" .png)
            "$quality" --source "$picture" "$dir/$base-source.png"
            start=$(date +%s.%N)
            # shellcheck disable=SC2086
            "$rp" $options -c $space -f png --overwrite --scale none -o "$dir/$base-out.png" "$dir/$base-source.png" \
                >/dev/null
            end=$(date +%s.%N)
            line=$("$quality" --score "$dir/$base-source.png" "$dir/$base-out.png")
            sum=$(echo "$sum $line $start $end" | awk '{print $1+$6, $2+$7, $3+$8, $4+$10-$9}')
            n=$((n + 1))
        done
        echo "$sum" | awk -v n=$n -v s="$name colorspace=$space" '{printf "%s\t%.2f\t%.2f\t%.3f\t%.2f\n", s, $1/n, $2/n, $3/n, $4/n}'
    done
done
