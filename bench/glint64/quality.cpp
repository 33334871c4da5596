// glint64_quality: how close a conversion comes to the photograph.
//
// The measure, the same for every mode and for pictures from other
// converters: the source scaled to cover 320 x 200 and cropped to it (the
// middle), and the picture the C64 shows, 320 x 200, decoded from the C64
// data the conversion produced (a multicolour pixel two pixels wide;
// interlaced FLI: both fields, the second one pixel to the right, averaged in
// linear light) and drawn in the Colodore palette whatever palette was used
// for matching. Both go to linear light, get a Gaussian blur of sigma 1
// pixel, go back to sRGB and then to CIELAB (D65); the figure is the mean
// CIEDE2000 difference per pixel. Also the mean without the blur, SSIM of the
// luma (11 x 11 Gaussian window, sigma 1.5), and the time of the conversion.
//
//   glint64_quality [--mode M]... [--dither D]... [--palette P]... [--match R]
//                   [--fast] PICTURE...
//       converts each picture with every combination given (default: the
//       table of the docs) and prints one row per combination, the means over
//       the pictures.
//   glint64_quality --score SOURCE RESULT [--palette P]
//       scores a 320 x 200 picture made elsewhere: each pixel is taken as the
//       nearest colour of palette P (default colodore) and drawn in Colodore.
//   glint64_quality --source PICTURE OUT.png
//       writes the 320 x 200 source the measure compares with, for other
//       converters to start from.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "glint64/app/picture_fit.h"
#include "glint64/engine/conversion_pipeline.h"
#include "glint64/engine/palette.h"

namespace {

constexpr int W = 320, H = 200;

// ---- colour science

double ToLinear(double s) { return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4); }
double ToSrgb(double l) {
    l = std::clamp(l, 0.0, 1.0);
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
}

struct Lab {
    double L, a, b;
};

// sRGB 0..1 to CIELAB, D65.
Lab LabOf(double r, double g, double b) {
    r = ToLinear(r), g = ToLinear(g), b = ToLinear(b);
    const double X = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double Y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double Z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    const double fx = f(X), fy = f(Y), fz = f(Z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// CIEDE2000 with kL = kC = kH = 1.
double Ciede2000(const Lab& x, const Lab& y) {
    const double pi = 3.14159265358979323846;
    auto deg = [&](double r) { return r * 180 / pi; };
    auto rad = [&](double d) { return d * pi / 180; };
    const double C1 = std::hypot(x.a, x.b), C2 = std::hypot(y.a, y.b);
    const double Cm = (C1 + C2) / 2;
    const double G = 0.5 * (1 - std::sqrt(std::pow(Cm, 7) / (std::pow(Cm, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + G) * x.a, a2 = (1 + G) * y.a;
    const double c1 = std::hypot(a1, x.b), c2 = std::hypot(a2, y.b);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
    const double dL = y.L - x.L, dC = c2 - c1;
    double dh = 0;
    if (c1 * c2 != 0) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(rad(dh / 2));
    const double Lm = (x.L + y.L) / 2, cm = (c1 + c2) / 2;
    double hm = h1 + h2;
    if (c1 * c2 != 0) {
        if (std::fabs(h1 - h2) <= 180)
            hm = (h1 + h2) / 2;
        else
            hm = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double T = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
                     0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
    const double dTheta = 30 * std::exp(-((hm - 275) / 25) * ((hm - 275) / 25));
    const double Rc = 2 * std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7)));
    const double SL = 1 + 0.015 * (Lm - 50) * (Lm - 50) / std::sqrt(20 + (Lm - 50) * (Lm - 50));
    const double SC = 1 + 0.045 * cm, SH = 1 + 0.015 * cm * T;
    const double RT = -std::sin(rad(2 * dTheta)) * Rc;
    const double l = dL / SL, c = dC / SC, h = dH / SH;
    return std::sqrt(l * l + c * c + h * h + RT * c * h);
}

// A 320 x 200 picture in linear light, three doubles a pixel.
using Linear = std::vector<double>;

Linear Blur(const Linear& in) {
    constexpr int R = 4;
    double k[2 * R + 1], sum = 0;
    for (int i = -R; i <= R; ++i) sum += k[i + R] = std::exp(-i * i / 2.0);
    for (double& v : k) v /= sum;
    Linear tmp(in.size()), out(in.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c) {
                double v = 0;
                for (int i = -R; i <= R; ++i)
                    v += k[i + R] * in[(y * W + std::clamp(x + i, 0, W - 1)) * 3 + c];
                tmp[(y * W + x) * 3 + c] = v;
            }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c) {
                double v = 0;
                for (int i = -R; i <= R; ++i)
                    v += k[i + R] * tmp[(std::clamp(y + i, 0, H - 1) * W + x) * 3 + c];
                out[(y * W + x) * 3 + c] = v;
            }
    return out;
}

double MeanDeltaE(const Linear& a, const Linear& b) {
    double sum = 0;
    for (int p = 0; p < W * H; ++p) {
        const double* x = &a[p * 3];
        const double* y = &b[p * 3];
        sum += Ciede2000(LabOf(ToSrgb(x[0]), ToSrgb(x[1]), ToSrgb(x[2])),
                         LabOf(ToSrgb(y[0]), ToSrgb(y[1]), ToSrgb(y[2])));
    }
    return sum / (W * H);
}

// SSIM of the luma Y' (Rec. 601 weights of the sRGB values, 0..255).
double LumaSsim(const Linear& a, const Linear& b) {
    std::vector<double> ya(W * H), yb(W * H);
    for (int p = 0; p < W * H; ++p) {
        auto luma = [&](const double* v) {
            return 255 * (0.299 * ToSrgb(v[0]) + 0.587 * ToSrgb(v[1]) + 0.114 * ToSrgb(v[2]));
        };
        ya[p] = luma(&a[p * 3]);
        yb[p] = luma(&b[p * 3]);
    }
    constexpr int R = 5;
    double k[2 * R + 1], ks = 0;
    for (int i = -R; i <= R; ++i) ks += k[i + R] = std::exp(-i * i / (2 * 1.5 * 1.5));
    for (double& v : k) v /= ks;
    const double C1 = (0.01 * 255) * (0.01 * 255), C2 = (0.03 * 255) * (0.03 * 255);
    double sum = 0;
    int count = 0;
    for (int y = R; y < H - R; ++y)
        for (int x = R; x < W - R; ++x) {
            double ma = 0, mb = 0, saa = 0, sbb = 0, sab = 0;
            for (int j = -R; j <= R; ++j)
                for (int i = -R; i <= R; ++i) {
                    const double w = k[i + R] * k[j + R];
                    const double va = ya[(y + j) * W + x + i], vb = yb[(y + j) * W + x + i];
                    ma += w * va, mb += w * vb, saa += w * va * va, sbb += w * vb * vb,
                        sab += w * va * vb;
                }
            saa -= ma * ma, sbb -= mb * mb, sab -= ma * mb;
            sum +=
                (2 * ma * mb + C1) * (2 * sab + C2) / ((ma * ma + mb * mb + C1) * (saa + sbb + C2));
            ++count;
        }
    return sum / count;
}

struct Scores {
    double blurred = 0, plain = 0, ssim = 0, ms = 0;
};

Scores Score(const Linear& source, const Linear& shown) {
    Scores s;
    s.plain = MeanDeltaE(source, shown);
    s.blurred = MeanDeltaE(Blur(source), Blur(shown));
    s.ssim = LumaSsim(source, shown);
    return s;
}

// ---- pictures

bool LoadSource(const std::string& path, common::RgbImage& out) {
    common::RgbImage source;
    std::string error;
    if (!common::read_picture(path, source, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    // The middle part of the aspect ratio 320:200, then scaled to it.
    int cw = source.width, ch = source.height;
    if (cw * H > ch * W)
        cw = (ch * W + H / 2) / H;
    else
        ch = (cw * H + W / 2) / W;
    common::RgbImage cropped;
    cropped.width = cw, cropped.height = ch;
    cropped.rgb.resize(std::size_t(cw) * ch * 3);
    const int x0 = (source.width - cw) / 2, y0 = (source.height - ch) / 2;
    for (int y = 0; y < ch; ++y)
        std::memcpy(cropped.pixel(0, y), source.pixel(x0, y0 + y), std::size_t(cw) * 3);
    if (!FitPicture(cropped, FitMode::Stretch, W, H, out, &error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

Linear LinearOfImage(const common::RgbImage& image) {
    Linear out(W * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                out[(y * W + x) * 3 + c] = ToLinear(image.pixel(x, y)[c] / 255.0);
    return out;
}

// Colour numbers 320 x 200 drawn in Colodore, in linear light.
Linear Draw(const std::vector<int>& numbers) {
    const auto& colodore = PaletteColours(PaletteId::Colodore);
    Linear out(W * H * 3);
    for (int p = 0; p < W * H; ++p) {
        const COLORVALUE c = colodore[numbers[p] & 15];
        out[p * 3] = ToLinear(RedOf(c) / 255.0);
        out[p * 3 + 1] = ToLinear(GreenOf(c) / 255.0);
        out[p * 3 + 2] = ToLinear(BlueOf(c) / 255.0);
    }
    return out;
}

// The colour number of a pixel drawn in a palette: the nearest entry.
int NumberOf(const std::uint8_t* rgb, PaletteId palette) {
    const auto& colours = PaletteColours(palette);
    int best = 0, bestD = 1 << 30;
    for (int n = 0; n < 16; ++n) {
        const int dr = RedOf(colours[n]) - rgb[0], dg = GreenOf(colours[n]) - rgb[1],
                  db = BlueOf(colours[n]) - rgb[2];
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) bestD = d, best = n;
    }
    return best;
}

// One field of FLI data: the colour number of each pixel, the field's own
// double-wide pixels; the three left columns show the background.
std::vector<int> FliField(const CPictureBuffer& pb, int field) {
    std::vector<int> n(W * H, pb.m_fliBackground);
    for (int y = 0; y < H; ++y)
        for (int x = 24; x < W; ++x) {
            const int R = y / 8, C = x / 8, L = y % 8, cell = R * 40 + C;
            const int bits = pb.m_fliBitmap[field][cell * 8 + L] >> (6 - 2 * (x % 8 / 2)) & 3;
            const int screen = pb.m_fliScreen[field][L][cell];
            n[y * W + x] = bits == 0   ? pb.m_fliBackground
                           : bits == 1 ? screen >> 4
                           : bits == 2 ? screen & 15
                                       : pb.m_fliColour[cell] & 15;
        }
    return n;
}

// What the C64 shows after a conversion, in Colodore and linear light.
Linear Shown(const CPictureBuffer& pb, C64Mode mode, PaletteId palette) {
    std::vector<int> n(W * H);
    switch (mode) {
    case ModeHiresCells:
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int cell = (y / 8) * 40 + x / 8;
                const bool set = pb.m_cells.bitmap[cell * 8 + y % 8] >> (7 - x % 8) & 1;
                n[y * W + x] = set ? pb.m_cells.screen[cell] >> 4 : pb.m_cells.screen[cell] & 15;
            }
        return Draw(n);
    case ModeMulticolourCells:
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int cell = (y / 8) * 40 + x / 8;
                const int bits = pb.m_cells.bitmap[cell * 8 + y % 8] >> (6 - 2 * (x % 8 / 2)) & 3;
                n[y * W + x] = bits == 0   ? pb.m_cells.background & 15
                               : bits == 1 ? pb.m_cells.screen[cell] >> 4
                               : bits == 2 ? pb.m_cells.screen[cell] & 15
                                           : pb.m_cells.colour[cell] & 15;
            }
        return Draw(n);
    case ModeFli: return Draw(FliField(pb, 0));
    case ModeFliInterlaced: {
        const Linear a = Draw(FliField(pb, 0));
        std::vector<int> second = FliField(pb, 1);
        // The second field is shown one pixel to the right.
        for (int y = 0; y < H; ++y) {
            for (int x = W - 1; x > 0; --x) second[y * W + x] = second[y * W + x - 1];
            second[y * W] = pb.m_fliBackground;
        }
        Linear b = Draw(second);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = (a[i] + b[i]) / 2;
        return b;
    }
    default:
        // The original hires and multicolour modes: the preview's colours.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint8_t* px = pb.PixelAt(x, y);
                const std::uint8_t rgb[3] = {px[2], px[1], px[0]};
                n[y * W + x] = NumberOf(rgb, palette);
            }
        return Draw(n);
    }
}

struct Setting {
    C64Mode mode;
    CConvertOptions options;
    bool dither;
};

std::string Describe(const Setting& s) {
    std::string text = NamesOf(s.mode)->name;
    text += std::string(" match=") + OptionNameOf(kMatchNames, s.options.match);
    text += std::string(" dither=") +
            (s.dither ? OptionNameOf(kDitherNames, s.options.dither) : "none");
    text += std::string(" palette=") + OptionNameOf(kPaletteNames, s.options.palette);
    if (s.options.fast) text += " fast";
    return text;
}

Scores Run(const common::RgbImage& source, const Setting& s) {
    auto pb = std::make_unique<CPictureBuffer>();
    pb->Create(W, H);
    CMemoryProfile fresh;
    CSettings settings;
    settings.Load(fresh);
    SetColourSlots(*pb, settings);
    pb->SetConvertOptions(s.options);
    // The time of the conversion alone, the best of three.
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        pb->Grab(CMemoryGrabSource(PixelViewOf(source)), 0, 0, W, H);
        const auto start = std::chrono::steady_clock::now();
        pb->Convert(s.mode, s.dither, false, true);
        best = std::min(best, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    }
    Scores scores = Score(LinearOfImage(source), Shown(*pb, s.mode, s.options.palette));
    scores.ms = best;
    return scores;
}

int Usage() {
    std::fputs(
        "usage: glint64_quality [--mode M]... [--dither D]... [--palette P]... [--match R] "
        "[--fast] PICTURE...\n"
        "       glint64_quality --score SOURCE RESULT [--palette P]\n",
        stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc), pictures, scoreFiles;
    std::vector<C64Mode> modes;
    std::vector<DitherKind> dithers;
    std::vector<PaletteId> palettes;
    MatchRule match = MatchRule::Perceptual;
    bool fast = false, score = false, writeSource = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto next = [&]() -> std::string {
            return i + 1 < args.size() ? args[++i] : std::string();
        };
        if (a == "--mode") {
            const C64Mode m = ModeOfName(next());
            if (m == ModeNone) return Usage();
            modes.push_back(m);
        } else if (a == "--dither") {
            const auto d = OptionByName(kDitherNames, next());
            if (!d) return Usage();
            dithers.push_back(*d);
        } else if (a == "--palette") {
            const auto p = OptionByName(kPaletteNames, next());
            if (!p) return Usage();
            palettes.push_back(*p);
        } else if (a == "--match") {
            const auto m = OptionByName(kMatchNames, next());
            if (!m) return Usage();
            match = *m;
        } else if (a == "--fast") {
            fast = true;
        } else if (a == "--score") {
            score = true;
        } else if (a == "--source") {
            writeSource = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage();
        } else {
            pictures.push_back(a);
        }
    }
    if (writeSource) {
        common::RgbImage source;
        std::string error;
        if (pictures.size() != 2) return Usage();
        if (!LoadSource(pictures[0], source)) return 1;
        if (!common::write_png(pictures[1], source, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (score) {
        if (pictures.size() != 2) return Usage();
        common::RgbImage source, result;
        std::string error;
        if (!LoadSource(pictures[0], source)) return 1;
        if (!common::read_picture(pictures[1], result, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (result.width % W || result.height % H || result.width / W != result.height / H) {
            std::fprintf(stderr, "%s: %dx%d is no multiple of 320x200\n", pictures[1].c_str(),
                         result.width, result.height);
            return 1;
        }
        const int f = result.width / W;
        std::vector<int> n(W * H);
        const PaletteId palette = palettes.empty() ? PaletteId::Colodore : palettes[0];
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                n[y * W + x] = NumberOf(result.pixel(x * f, y * f), palette);
        const Scores s = Score(LinearOfImage(source), Draw(n));
        std::printf("%s\t%.3f\t%.3f\t%.4f\n", pictures[1].c_str(), s.blurred, s.plain, s.ssim);
        return 0;
    }
    if (pictures.empty()) return Usage();
    if (modes.empty()) modes = {ModeHiresCells, ModeMulticolourCells, ModeFli, ModeFliInterlaced};
    if (dithers.empty()) dithers = {DefaultDitherFor(ModeHiresCells, MatchRule::Perceptual)};
    if (palettes.empty()) palettes = {PaletteId::Colodore};
    std::vector<common::RgbImage> sources(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (!LoadSource(pictures[i], sources[i])) return 1;
    std::printf("setting\tblurred dE2000\tdE2000\tluma SSIM\tms per picture\n");
    for (C64Mode mode : modes)
        for (DitherKind dither : dithers)
            for (PaletteId palette : palettes) {
                Setting s{mode, {}, dither != DitherKind::None};
                s.options.match = match;
                s.options.dither = dither;
                s.options.palette = palette;
                s.options.fast = fast;
                Scores mean;
                for (const auto& source : sources) {
                    const Scores one = Run(source, s);
                    mean.blurred += one.blurred / sources.size();
                    mean.plain += one.plain / sources.size();
                    mean.ssim += one.ssim / sources.size();
                    mean.ms += one.ms / sources.size();
                }
                std::printf("%s\t%.2f\t%.2f\t%.3f\t%.1f\n", Describe(s).c_str(), mean.blurred,
                            mean.plain, mean.ssim, mean.ms);
                std::fflush(stdout);
            }
    return 0;
}
