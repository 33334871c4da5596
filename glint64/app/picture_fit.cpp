/*
 * Brings an RGB picture to a fixed width x height canvas. FitPicture starts from a black canvas
 * and then either copies the picture's top-left corner (Crop), scales it to the whole canvas
 * (Stretch), or scales it into the centred rectangle FitInside computes and copies it there (Fit).
 * Scale breaks a large size change into several passes chosen by NextSize, and ScaleOnce runs each
 * pass through libswscale on padded copies of the rows. When scaling fails, FitPicture returns
 * false and leaves `out` untouched.
 */
#include "glint64/app/picture_fit.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Copies `src` into `dst` at (x, y), clipped to `dst`.
void Blit(const common::RgbImage& src, common::RgbImage& dst, int x, int y) {
    // Only the right and bottom edges are clipped, so x and y are expected to lie inside `dst`; a
    // source smaller than `dst` leaves the rest of `dst` as it was.
    const int w = std::min(src.width, dst.width - x);
    const int h = std::min(src.height, dst.height - y);
    for (int row = 0; row < h; ++row)
        std::memcpy(dst.pixel(x, y + row), src.pixel(0, row), std::size_t(w) * 3);
}

// One scaling pass with libswscale.
bool ScaleOnce(const common::RgbImage& src, int width, int height, common::RgbImage& out,
               std::string* error) {
    // `out` gets its final size, filled with zeros, before any scaling, so a failed pass still
    // leaves a black picture of the requested size.
    out.width = width;
    out.height = height;
    out.rgb.assign(std::size_t(width) * height * 3, 0);
    SwsContext* ctx =
        sws_getContext(src.width, src.height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_RGB24,
                       SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!ctx) {
        if (error) *error = "cannot set up the picture scaler";
        return false;
    }
    // The scaler reads and writes whole aligned rows; give it padded copies.
    const int srcStride = (src.width * 3 + 63) & ~63;
    // Each row is rounded up to a multiple of 64 bytes: a width of 100 gives 300 bytes, padded to
    // 320, while 320 pixels give 960, already a multiple.
    const int dstStride = (width * 3 + 63) & ~63;
    // The extra 64 bytes past the last row leave zeroed slack for reads or writes just past the
    // end.
    auto* in = static_cast<std::uint8_t*>(av_mallocz(std::size_t(srcStride) * src.height + 64));
    auto* res = static_cast<std::uint8_t*>(av_mallocz(std::size_t(dstStride) * height + 64));
    bool ok = in && res;
    if (ok) {
        for (int y = 0; y < src.height; ++y)
            std::memcpy(in + std::size_t(y) * srcStride, src.pixel(0, y),
                        std::size_t(src.width) * 3);
        const std::uint8_t* srcPlanes[4] = {in, nullptr, nullptr, nullptr};
        const int srcStrides[4] = {srcStride, 0, 0, 0};
        std::uint8_t* dstPlanes[4] = {res, nullptr, nullptr, nullptr};
        const int dstStrides[4] = {dstStride, 0, 0, 0};
        // sws_scale returns the height of the slice it wrote, so only a full output height counts
        // as success.
        ok = sws_scale(ctx, srcPlanes, srcStrides, 0, src.height, dstPlanes, dstStrides) == height;
        if (ok)
            for (int y = 0; y < height; ++y)
                std::memcpy(out.pixel(0, y), res + std::size_t(y) * dstStride,
                            std::size_t(width) * 3);
    }
    av_free(in);
    av_free(res);
    sws_freeContext(ctx);
    if (!ok && error) *error = "the picture could not be scaled";
    return ok;
}

// The scaler refuses very unequal sizes (65,535 x 1 to 320 x 200: its filter
// would need thousands of taps), so a change of more than kMaxStep times in
// either direction is made in several passes of at most kMaxStep each.
constexpr int kMaxStep = 8;

// Each side steps at most kMaxStep times per pass. Going from 65535 to 200, the steps are 8192,
// then 1024, then 200. Going from 10 to 200, they are 80, then 200.
int NextSize(int from, int to) {
    if (from > to * kMaxStep) return (from + kMaxStep - 1) / kMaxStep;
    if (to > from * kMaxStep) return from * kMaxStep;
    return to;
}

bool Scale(const common::RgbImage& src, int width, int height, common::RgbImage& out,
           std::string* error) {
    if (src.width == width && src.height == height) {
        out = src;
        return true;
    }
    const common::RgbImage* current = &src;
    common::RgbImage step;
    // Width and height step independently, and the loop ends only when both have reached the
    // target in the same pass.
    for (;;) {
        const int w = NextSize(current->width, width);
        const int h = NextSize(current->height, height);
        common::RgbImage next;
        if (!ScaleOnce(*current, w, h, next, error)) return false;
        if (w == width && h == height) {
            out = std::move(next);
            return true;
        }
        // Each pass reads the previous intermediate picture, so `current` points at the kept copy
        // rather than at the source.
        step = std::move(next);
        current = &step;
    }
}

}  // namespace

FitRect FitInside(int sw, int sh, int width, int height) {
    // Compare the aspect ratios in integers: sw / sh against width / height.
    FitRect r{0, 0, width, height};
    // For a 640 x 480 source in 320 x 200, lhs is 128000 and rhs is 153600, so the full height is
    // used. The width is (256000 + 480) / 960 = 267, which is 266.67 rounded to nearest, and x is
    // (320 - 267) / 2 = 26.
    const long long lhs = 1LL * sw * height, rhs = 1LL * sh * width;
    if (lhs > rhs) {  // wider: full width
        // Adding sw before dividing by 2 * sw rounds to the nearest whole number. Equal ratios
        // skip both branches and keep the full target size.
        r.height = int(std::max(1LL, (2LL * sh * width + sw) / (2LL * sw)));
        r.height = std::min(r.height, height);
    } else if (lhs < rhs) {  // taller: full height
        r.width = int(std::max(1LL, (2LL * sw * height + sh) / (2LL * sh)));
        r.width = std::min(r.width, width);
    }
    r.x = (width - r.width) / 2;
    r.y = (height - r.height) / 2;
    return r;
}

bool FitPicture(const common::RgbImage& source, FitMode mode, int width, int height,
                common::RgbImage& out, std::string* error) {
    common::RgbImage canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.rgb.assign(std::size_t(width) * height * 3, 0);
    switch (mode) {
    // A larger picture is cut at the canvas edges; a smaller one leaves black to its right and
    // below.
    case FitMode::Crop: Blit(source, canvas, 0, 0); break;
    case FitMode::Stretch:
        if (!Scale(source, width, height, canvas, error)) return false;
        break;
    case FitMode::Fit: {
        const FitRect r = FitInside(source.width, source.height, width, height);
        common::RgbImage scaled;
        if (!Scale(source, r.width, r.height, scaled, error)) return false;
        Blit(scaled, canvas, r.x, r.y);
        break;
    }
    }
    // `out` is written only here, after every step has succeeded.
    out = std::move(canvas);
    return true;
}
