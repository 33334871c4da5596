#!/usr/bin/env python3
"""Picture quality of Kelp's grey mappings against FFmpeg's C64 encoders.

Makes four 100-frame clips of 320 x 200 from the bundled photographs and an
FFmpeg test source (pan, zoom, test pattern, scene cut), turns them grey with
the BT.601 weights, and encodes each one with

  - kelp-encode --levels classic and --levels nearest (its defaults
    otherwise: multicolour, X4 Tile BRLE, ordered dither), and
  - FFmpeg's a64multi and a64multi5 encoders,

then scores what the C64 shows against the grey source: SSIM and PSNR from
FFmpeg's ssim and psnr filters (SSIM is the mean over frames, PSNR the
average FFmpeg reports), and bytes per frame.

What the C64 shows:
  - Kelp: the c64.N.bmp previews (the test C64 checks that the player shows
    exactly these).
  - FFmpeg: decoded here from the .a64 file. The file is a two-byte load
    address, then one packet for every four frames: two character sets of
    2048 bytes (the C64 alternates them every PAL frame, so the eye sees the
    mean of the two), then for each of the four frames a screen of 1000
    character numbers and, for a64multi5 only, 256 bytes of colour-RAM bits
    (byte a: bits 2, 3, 4, 5 for cells a, a + 256, a + 512, a + 768; a set
    bit shows the %11 pixels of that cell white instead of black). The bit
    pairs show light grey (%00), grey (%01), dark grey (%10) and black or
    white (%11). FFmpeg 5.1's encoders drop the frame that completes each
    packet, so screen k shows input frame k + k // 4; every encoder is scored
    on those matched frames.

The greys are those Kelp uses for the C64's colours: black 0, dark grey 68,
grey 108, light grey 149, white 255.

Usage: levels_bench.py [--kelp build/bin/kelp-encode] [--work DIR]
                       [--clips pan,zoom,pattern,cut] [--kelp-args "..."]
                       [--repeat N]

After each clip a line says whether the nearest greys meet the goal there:
SSIM at least 0.05 above the better FFmpeg encoder, no more bytes a frame
than the classic mapping, and processor time within 20 % of its (with
--repeat N, the least of N runs of each mapping; single runs vary on a busy
machine).

With --kelp-args=--interlace, Kelp's interlaced pictures are scored as the
eye sees them, each pixel pair as the mean of its two pixels, like
FFmpeg's.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import time

W, H = 320, 200
FRAMES = 100
PIXELS = W * H
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SAMPLES = os.path.join(ROOT, "samples")

BLACK, DARK_GREY, GREY, LIGHT_GREY, WHITE = 0, 68, 108, 149, 255
# Grey of each bit pair of FFmpeg's character sets (%11 is black unless the
# cell's colour-RAM bit makes it white).
A64_PAIRS = [LIGHT_GREY, GREY, DARK_GREY, BLACK]

GREY_MIX = ("colorchannelmixer=rr=.299:rg=.587:rb=.114:gr=.299:gg=.587:gb=.114:"
            "br=.299:bg=.587:bb=.114")


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", *args],
                   check=True)


def clip_sources():
    """The filter graphs of the four clips: inputs and a graph ending in [v]."""
    chelsea = os.path.join(SAMPLES, "chelsea.png")  # 451 x 300
    coffee = os.path.join(SAMPLES, "coffee.png")    # 600 x 400
    return {
        # Diagonal pan over the whole photograph, 1.3 px right, 1 px down a frame.
        "pan": (["-loop", "1", "-framerate", "25", "-i", chelsea],
                "[0]crop=320:200:x='trunc(n*131/99)':y='trunc(n*100/99)'[v]"),
        # Slow zoom into the middle of the photograph, from the whole width.
        "zoom": (["-loop", "1", "-framerate", "25", "-i", coffee],
                 "[0]scale=1200:800,zoompan=z='1.5+0.01*on':x='iw/2-iw/zoom/2':"
                 "y='ih/2-ih/zoom/2':d=100:s=320x200:fps=25[v]"),
        # FFmpeg's moving test pattern.
        "pattern": (["-f", "lavfi", "-i", "testsrc2=size=320x200:rate=25"], "[0]null[v]"),
        # Half a clip panning over one photograph, then a cut to another.
        "cut": (["-loop", "1", "-framerate", "25", "-i", chelsea,
                 "-loop", "1", "-framerate", "25", "-i", coffee],
                "[0]crop=320:200:x='2*n':y=50,trim=end_frame=50,setpts=N/25/TB,format=rgb24,setsar=1[a];"
                "[1]crop=320:200:x='150+2*n':y=120,trim=end_frame=50,setpts=N/25/TB,format=rgb24,setsar=1[b];"
                "[a][b]concat=n=2:v=1[v]"),
    }


def make_clip(name, work):
    """Writes NAME.mkv (grey as RGB, lossless, Kelp's input) and NAME.gray
    (the same grey frames as raw bytes, the reference and FFmpeg's input)."""
    inputs, graph = clip_sources()[name]
    mkv = os.path.join(work, name + ".mkv")
    gray = os.path.join(work, name + ".gray")
    graph += f";[v]format=rgb24,{GREY_MIX},format=gbrp,split[m][g];[g]extractplanes=g[y]"
    ffmpeg(*inputs, "-filter_complex", graph,
           "-map", "[m]", "-frames:v", str(FRAMES), "-c:v", "ffv1", mkv,
           "-map", "[y]", "-frames:v", str(FRAMES), "-f", "rawvideo", "-pix_fmt", "gray", gray)
    with open(gray, "rb") as f:
        data = f.read()
    if len(data) != FRAMES * PIXELS:
        sys.exit(f"{name}: the clip has {len(data) // PIXELS} frames, not {FRAMES}")
    return mkv, data


def read_bmp_grey(path):
    """Red channel of an uncompressed 24- or 32-bit BMP of 320 x 200, top row first."""
    with open(path, "rb") as f:
        b = f.read()
    offset = struct.unpack_from("<I", b, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", b, 18)
    if width != W or abs(height) != H or bits not in (24, 32):
        sys.exit(f"{path}: not a 320 x 200 picture of 24 or 32 bits")
    step = bits // 8
    stride = (width * step + 3) & ~3
    rows = []
    for y in range(H):
        src = (H - 1 - y) if height > 0 else y
        start = offset + src * stride
        rows.append(b[start + 2:start + width * step:step])
    return b"".join(rows)


def blend_pairs(picture):
    """What the eye sees of an interlaced picture: the C64 shows the two
    pixels of each pair in turn, every PAL frame, so each pair looks like the
    mean of the two (as for FFmpeg's two character sets)."""
    out = bytearray(picture)
    for i in range(0, len(out), 2):
        out[i] = out[i + 1] = (picture[i] + picture[i + 1] + 1) // 2
    return bytes(out)


def kelp_encode(kelp, mkv, out, levels, extra):
    if os.path.isdir(out):
        shutil.rmtree(out)
    args = [kelp, "-q", "-n", str(FRAMES), "--levels", levels, "--previews", "-o", out, *extra, mkv]
    before = os.times()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    after = os.times()
    # Processor time of the encoder, not wall time: the machine may be busy.
    seconds = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    files = os.listdir(out)
    size = os.path.getsize(os.path.join(out, "codebook.raw"))
    deltas = [f for f in files if re.fullmatch(r"delta\d+\.raw", f)]
    size += sum(os.path.getsize(os.path.join(out, f)) for f in deltas)
    shown = [read_bmp_grey(os.path.join(out, f"c64.{k + 1}.bmp")) for k in range(len(deltas))]
    if "--interlace" in extra:
        shown = [blend_pairs(p) for p in shown]
    shown = b"".join(shown)
    return shown, size / len(deltas), seconds


def decode_a64(path, five):
    """The frames a .a64 file shows, 320 x 200 grey each."""
    with open(path, "rb") as f:
        data = f.read()[2:]
    screen_size = 1000 + (256 if five else 0)
    packet = 4096 + 4 * screen_size
    frames = []
    for p in range(0, len(data) - packet + 1, packet):
        charsets = data[p:p + 4096]
        # Each character's 8 x 8 picture, both halves averaged per pixel.
        glyph = [[0] * 64 for _ in range(256)]
        for c in range(256):
            for row in range(8):
                a, b = charsets[c * 8 + row], charsets[2048 + c * 8 + row]
                for pair in range(4):
                    shift = 6 - 2 * pair
                    glyph[c][row * 8 + pair * 2] = ((a >> shift) & 3, (b >> shift) & 3)
        for s in range(4):
            base = p + 4096 + s * screen_size
            screen = data[base:base + 1000]
            colram = data[base + 1000:base + 1256] if five else None
            picture = bytearray(PIXELS)
            for cell in range(1000):
                white = five and (colram[cell & 255] >> (2 + (cell >> 8))) & 1
                pairs = A64_PAIRS[:3] + [WHITE if white else BLACK]
                g = glyph[screen[cell]]
                x0, y0 = (cell % 40) * 8, (cell // 40) * 8
                for row in range(8):
                    at = (y0 + row) * W + x0
                    for px in range(0, 8, 2):
                        a, b = g[row * 8 + px]
                        v = (pairs[a] + pairs[b] + 1) // 2
                        picture[at + px] = picture[at + px + 1] = v
            frames.append(bytes(picture))
    return frames


def ffmpeg_a64(codec, gray_path, out):
    ffmpeg("-f", "rawvideo", "-pix_fmt", "gray", "-s", f"{W}x{H}", "-r", "25", "-i", gray_path,
           "-c:v", codec, out)
    return os.path.getsize(out)


def score(shown, reference, work):
    """(SSIM, PSNR) of the shown frames against the reference frames."""
    a, b = os.path.join(work, "shown.gray"), os.path.join(work, "ref.gray")
    with open(a, "wb") as f:
        f.write(shown)
    with open(b, "wb") as f:
        f.write(reference)
    raw = ["-f", "rawvideo", "-pix_fmt", "gray", "-s", f"{W}x{H}", "-r", "25", "-i"]
    r = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", *raw, a, *raw, b, "-lavfi",
                        "[0][1]ssim;[0][1]psnr", "-f", "null", "-"],
                       check=True, capture_output=True, text=True)
    ssim = float(re.search(r"SSIM Y:([0-9.]+)", r.stderr).group(1))
    psnr_m = re.search(r"PSNR y:([0-9.inf]+)", r.stderr)
    return ssim, float(psnr_m.group(1))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--kelp", default=os.path.join(ROOT, "build", "bin", "kelp-encode"))
    p.add_argument("--work", default="/tmp/kelp-levels-bench")
    p.add_argument("--clips", default="pan,zoom,pattern,cut")
    p.add_argument("--kelp-args", default="", help="more kelp-encode options for both mappings")
    p.add_argument("--repeat", type=int, default=1,
                   help="encode each clip this many times with each mapping and take the least time")
    args = p.parse_args()
    os.makedirs(args.work, exist_ok=True)
    extra = args.kelp_args.split()

    print(f"{'clip':8} {'encoder':16} {'B/frame':>8} {'SSIM':>6} {'PSNR dB':>8} {'time s':>7}")
    for name in args.clips.split(","):
        mkv, reference = make_clip(name, args.work)
        gray_path = os.path.join(args.work, name + ".gray")
        # Input frames FFmpeg's screens show: four of every five.
        matched = [k + k // 4 for k in range(FRAMES * 4 // 5)]
        ref = b"".join(reference[f * PIXELS:(f + 1) * PIXELS] for f in matched)
        rows = []
        kelp = {}
        for levels in ("classic", "nearest"):
            out = os.path.join(args.work, f"{name}-{levels}")
            runs = [kelp_encode(args.kelp, mkv, out, levels, extra) for _ in range(max(1, args.repeat))]
            shown, per_frame, _ = runs[-1]
            seconds = min(run[2] for run in runs)
            picked = b"".join(shown[f * PIXELS:(f + 1) * PIXELS] for f in matched)
            rows.append((f"kelp {levels}", per_frame, *score(picked, ref, args.work), f"{seconds:7.2f}"))
            kelp[levels] = (per_frame, rows[-1][2], seconds)
        for codec in ("a64multi", "a64multi5"):
            out = os.path.join(args.work, f"{name}-{codec}.a64")
            start = time.monotonic()
            size = ffmpeg_a64(codec, gray_path, out)
            seconds = time.monotonic() - start
            frames = decode_a64(out, codec == "a64multi5")
            if len(frames) < len(matched):
                sys.exit(f"{codec}: {len(frames)} screens, expected {len(matched)}")
            shown = b"".join(frames[: len(matched)])
            rows.append((codec, (size - 2) / len(frames), *score(shown, ref, args.work), f"{seconds:7.2f}"))
        for label, per_frame, ssim, psnr, seconds in rows:
            print(f"{name:8} {label:16} {per_frame:8.0f} {ssim:6.3f} {psnr:8.2f} {seconds}")
        # The goal for the nearest greys: 0.05 SSIM above the better FFmpeg
        # encoder, no more bytes a frame than the classic mapping, and the
        # classic mapping's time within 20 %.
        (cb, _, ct), (nb, ns, nt) = kelp["classic"], kelp["nearest"]
        need = max(r[2] for r in rows if r[0].startswith("a64")) + 0.05
        change = (nt - ct) / ct * 100 if ct > 0 else 0.0
        met = ns >= need and nb <= cb and abs(change) <= 20
        print(f"{name:8} goal: SSIM {ns:.3f} (at least {need:.3f}), {nb:.0f} B/frame (at most {cb:.0f}), "
              f"time {int(round(change)):+d} % (within 20 %): {'met' if met else 'not met'}")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
