#!/usr/bin/python3
"""How close a character-set picture can come to the grey source at all.

Kelp shows every 8 x 8 cell of a frame as one of the tiles of its character
set. This script asks what that costs on the clips of levels_bench.py,
whatever the encoder does: for a few frames of each clip it puts the pixel
pairs (multicolour) on the clip's four nearest C64 greys, as
--levels nearest does, and scores against the BT.601 grey source (SSIM from
FFmpeg's ssim filter, the mean over the frames):

  none          every pixel pair on its nearest grey, no character set;
  frame K       a set of K tiles fitted to that frame alone by k-means
                (tiles on the greys, every cell shown by its nearest tile);
  frame K ssim  the same set, each cell shown by whichever of its four
                nearest tiles has the highest SSIM over the cell;
  clip K        one set of K tiles fitted to 6,000 cells from every fifth
                frame, shown on the scored frames;
  clip 256 il   the same for the interlaced mode, whose two character sets
                show every pixel pair as the mean of two greys (up to ten
                levels) through 256 pairs of tiles.

A set of 256 tiles is 2,048 bytes, one character set of the C64. A set
fitted to one frame is what a new character set for every frame would give,
far more bytes than any of Kelp's clips; the clip sets are what one (256) or
two (512) character sets for the whole clip give.

Usage: vq_bound.py [--work DIR] [--clips pan,zoom,pattern,cut]
                   [--frames 0,40,80]

Needs python3-numpy. The clips are made as levels_bench.py makes them (in
the same work folder, so they are shared with it).
"""

import argparse
import itertools
import os
import re
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import levels_bench as lb  # noqa: E402

GREYS = np.array([lb.BLACK, lb.DARK_GREY, lb.GREY, lb.LIGHT_GREY, lb.WHITE], dtype=np.float64)


def best_four(values):
    """The four greys that put VALUES on their nearest grey with the least squared error."""
    def error(greys):
        return np.min((values[:, None] - np.array(greys)[None]) ** 2, axis=1).sum()
    return np.array(min(itertools.combinations(GREYS, 4), key=error))


def on_greys(x, greys):
    return greys[np.argmin(np.abs(x[..., None] - greys), axis=-1)]


def to_cells(pairs):
    """160 x 200 pixel pairs -> 1000 cells of 8 rows of 4 pairs, row by row."""
    return pairs.reshape(25, 8, 40, 4).transpose(0, 2, 1, 3).reshape(1000, 32)


def from_cells(cells):
    """The cells back to a 320 x 200 picture, each pair two equal pixels."""
    return np.repeat(cells.reshape(25, 40, 8, 4).transpose(0, 2, 1, 3).reshape(200, 160), 2, axis=1)


def distances(x, tiles):
    return ((x[:, None, :] - tiles[None]) ** 2).sum(-1)


def fit_tiles(x, k, greys, rng, iterations):
    """k-means with the tiles kept on the greys: every element of a tile is
    the grey with the least squared error over the cells it shows; a tile
    that shows no cell takes the cell shown worst."""
    tiles = on_greys(x[rng.choice(len(x), k, replace=False)], greys)
    for _ in range(iterations):
        d = distances(x, tiles)
        nearest = d.argmin(1)
        worst = np.argsort(-d[np.arange(len(x)), nearest])
        spare = iter(worst)
        for j in range(k):
            members = x[nearest == j]
            if len(members) == 0:
                tiles[j] = on_greys(x[next(spare)], greys)
            else:
                cost = ((members[:, :, None] - greys[None, None]) ** 2).sum(0)
                tiles[j] = greys[cost.argmin(-1)]
    return tiles


def cell_ssim(x, candidates):
    """SSIM of every cell of X against each of its candidate tiles (n x m)."""
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    mx, mt = x.mean(-1)[:, None], candidates.mean(-1)
    vx, vt = x.var(-1)[:, None], candidates.var(-1)
    cov = ((x[:, None, :] - mx[..., None]) * (candidates - mt[..., None])).mean(-1)
    return (2 * mx * mt + c1) * (2 * cov + c2) / ((mx ** 2 + mt ** 2 + c1) * (vx + vt + c2))


def shown_by(x, tiles, by_ssim=False):
    d = distances(x, tiles)
    if not by_ssim:
        return tiles[d.argmin(1)]
    near = np.argsort(d, 1)[:, :4]
    pick = near[np.arange(len(x)), cell_ssim(x, tiles[near]).argmax(1)]
    return tiles[pick]


def ssim(pictures, references, work):
    a, b = os.path.join(work, "bound-shown.gray"), os.path.join(work, "bound-ref.gray")
    np.clip(np.round(np.concatenate(pictures)), 0, 255).astype(np.uint8).tofile(a)
    np.concatenate(references).astype(np.uint8).tofile(b)
    raw = ["-f", "rawvideo", "-pix_fmt", "gray", "-s", f"{lb.W}x{lb.H}", "-r", "25", "-i"]
    r = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", *raw, a, *raw, b, "-lavfi", "[0][1]ssim",
                        "-f", "null", "-"], check=True, capture_output=True, text=True)
    return float(re.search(r"SSIM Y:([0-9.]+)", r.stderr).group(1))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--work", default="/tmp/kelp-levels-bench")
    p.add_argument("--clips", default="pan,zoom,pattern,cut")
    p.add_argument("--frames", default="0,40,80")
    args = p.parse_args()
    os.makedirs(args.work, exist_ok=True)
    scored = [int(f) for f in args.frames.split(",")]
    variants = ["none", "frame 256", "frame 256 ssim", "frame 512", "clip 256", "clip 512",
                "clip 256 il"]
    print(f"{'clip':8} " + " ".join(f"{v:>14}" for v in variants))
    for name in args.clips.split(","):
        _, data = lb.make_clip(name, args.work)
        grey = np.frombuffer(data, dtype=np.uint8).reshape(-1, lb.H, lb.W).astype(np.float64)
        pairs = (grey[:, :, 0::2] + grey[:, :, 1::2]) / 2
        greys = best_four(pairs[::5].ravel()[::7])
        rng = np.random.default_rng(1)
        sample = np.concatenate([to_cells(pairs[f]) for f in range(0, len(pairs), 5)])
        sample = sample[rng.choice(len(sample), 6000, replace=False)]
        clip_sets = {k: fit_tiles(sample, k, greys, rng, 10) for k in (256, 512)}
        blends = np.unique([(a + b) / 2 for a in greys for b in greys])
        interlaced_set = fit_tiles(sample, 256, blends, rng, 10)
        shown = {v: [] for v in variants}
        for f in scored:
            x = to_cells(pairs[f])
            shown["none"].append(np.repeat(on_greys(pairs[f], greys), 2, axis=1))
            own = fit_tiles(x, 256, greys, rng, 15)
            shown["frame 256"].append(from_cells(shown_by(x, own)))
            shown["frame 256 ssim"].append(from_cells(shown_by(x, own, by_ssim=True)))
            shown["frame 512"].append(from_cells(shown_by(x, fit_tiles(x, 512, greys, rng, 12))))
            for k, tiles in clip_sets.items():
                shown[f"clip {k}"].append(from_cells(shown_by(x, tiles)))
            shown["clip 256 il"].append(from_cells(shown_by(x, interlaced_set)))
        refs = [grey[f] for f in scored]
        print(f"{name:8} " + " ".join(f"{ssim(shown[v], refs, args.work):14.3f}" for v in variants))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
