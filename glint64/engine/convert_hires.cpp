// Hires: every pixel becomes the picture colour ($D800) or the background
// ($D021) by its brightness B + G + R against 385.
//
// Dithered, the picture is treated as one run of 64,000 pixels in buffer
// order: the right share of a row's last pixel lands on the first pixel of
// the row above, the up-left share of a row's first pixel on the last pixel
// of its own row and the up-right share of a row's last pixel on the first
// pixel two rows up. Rows are converted in the three passes of
// brightness_rows.h, with those three crossings added where they land.
#include "glint64/engine/brightness_rows.h"
#include "glint64/engine/picture_buffer.h"

#include <algorithm>

namespace {

using namespace brightness;
constexpr int W = CPictureBuffer::Width;

// The table chain over pixels [from, to): carries the right shares from
// pixel to pixel and records each pixel's incoming share. Both possible
// shares of a pixel (lit or not) are read before the level is known, so the
// next carry follows one table read and one conditional move after the
// last; the choice between them depends on dithered levels, which no branch
// predictor can guess.
void HiresTableChain(const Channels& w, const std::int32_t* rest, Channels& carry, int from, int to,
                     std::int64_t& cB, std::int64_t& cG, std::int64_t& cR) {
    const std::int16_t* const right = RightShares();
    if (from >= to) return;
#if BRIGHTNESS_X86
    static_assert(sizeof(carry.b) == 1280 && sizeof(w.b) == 1280);
    std::int64_t x = from, sum, entry, share, litShare;
    asm volatile(
        "1:\n\t"
        "lea (%[cB],%[cG]), %[entry]\n\t"
        "mov (%[rest],%[x],4), %k[sum]\n\t"
        "mov %k[cB], (%[carry],%[x],4)\n\t"
        "mov %k[cG], 1280(%[carry],%[x],4)\n\t"
        "mov %k[cR], 2560(%[carry],%[x],4)\n\t"
        "add %k[cR], %k[sum]\n\t"
        "add %k[entry], %k[sum]\n\t"
        "cmp $384, %k[sum]\n\t"
        "movslq (%[w],%[x],4), %[entry]\n\t"
        "lea (%[right],%[entry],2), %[entry]\n\t"
        "movswq (%[entry],%[cB],2), %[share]\n\t"
        "movswq -510(%[entry],%[cB],2), %[litShare]\n\t"
        "cmovg %[litShare], %[share]\n\t"
        "mov %[share], %[cB]\n\t"
        "movslq 1280(%[w],%[x],4), %[entry]\n\t"
        "lea (%[right],%[entry],2), %[entry]\n\t"
        "movswq (%[entry],%[cG],2), %[share]\n\t"
        "movswq -510(%[entry],%[cG],2), %[litShare]\n\t"
        "cmovg %[litShare], %[share]\n\t"
        "mov %[share], %[cG]\n\t"
        "movslq 2560(%[w],%[x],4), %[entry]\n\t"
        "lea (%[right],%[entry],2), %[entry]\n\t"
        "movswq (%[entry],%[cR],2), %[share]\n\t"
        "movswq -510(%[entry],%[cR],2), %[litShare]\n\t"
        "cmovg %[litShare], %[share]\n\t"
        "mov %[share], %[cR]\n\t"
        "add $1, %[x]\n\t"
        "cmp %[to], %[x]\n\t"
        "jl 1b\n\t"
        : [x] "+r"(x), [cB] "+r"(cB), [cG] "+r"(cG), [cR] "+r"(cR), [sum] "=&r"(sum),
          [entry] "=&r"(entry), [share] "=&r"(share), [litShare] "=&r"(litShare)
        : [w] "r"(&w), [rest] "r"(rest), [carry] "r"(&carry), [right] "r"(right),
          [to] "r"(std::int64_t(to))
        : "cc", "memory");
#else
    for (int x = from; x < to; ++x) {
        carry.b[x] = std::int32_t(cB);
        carry.g[x] = std::int32_t(cG);
        carry.r[x] = std::int32_t(cR);
        const std::int64_t lose = rest[x] + cB + cG + cR >= 385 ? 255 : 0;
        cB = right[w.b[x] + cB - lose];
        cG = right[w.g[x] + cG - lose];
        cR = right[w.r[x] + cR - lose];
    }
#endif
}

// The same chain computing every share, for rows whose errors may leave the
// table's window.
void HiresComputedChain(const Channels& w, const std::int32_t* rest, Channels& carry, int from,
                        int to, std::int64_t& cB, std::int64_t& cG, std::int64_t& cR) {
    for (int x = from; x < to; ++x) {
        carry.b[x] = std::int32_t(cB);
        carry.g[x] = std::int32_t(cG);
        carry.r[x] = std::int32_t(cR);
        const std::int32_t lose = rest[x] + cB + cG + cR >= 385 ? 255 : 0;
        cB = Share(w.b[x] + std::int32_t(cB) - lose, kShareRight);
        cG = Share(w.g[x] + std::int32_t(cG) - lose, kShareRight);
        cR = Share(w.r[x] + std::int32_t(cR) - lose, kShareRight);
    }
}

}  // namespace

void CPictureBuffer::ConvertHires(bool dither) {
    const std::uint32_t colours[4] = {PixelBytes(m_clrD021), PixelBytes(m_clrD800), 0, 0};
    if (!dither) {
        // B + G + R of 385 or more is the picture colour.
        PlainLevels(RowPixels(m_pBits, 0), Pixels, 1, colours, 385, 1 << 30, 1 << 30);
        return;
    }
    // Per row: the entries received before the chain, bytes plus entries,
    // their sum, the incoming right shares and the errors.
    Channels in, w, carry, err;
    std::int32_t rest[W];
    // The bottom row starts with half of what it held; nothing else carries.
    for (int x = 0; x < W; ++x)
        in.b[x] = m_errB[x] / 2, in.g[x] = m_errG[x] / 2, in.r[x] = m_errR[x] / 2;
    // Up-right shares of the last pixel of the row below, for the first
    // pixel two rows up.
    std::int32_t twoUpB = 0, twoUpG = 0, twoUpR = 0;
    std::int64_t cB = 0, cG = 0, cR = 0;
    for (int row = 0; row < Height; ++row) {
        std::uint32_t* const pixels = RowPixels(m_pBits, row);
        const std::int32_t largest = PrepareUnits(pixels, 1, in, 0, W, w, rest, 0);
        // The first pixel's up-left share lands on the last pixel during the
        // chain: at most 31/163 of an error, a margin of 195/1024.
        const std::int64_t carried = LargestCarry(cB, cG, cR);
        const bool table = TableFits(largest, carried, 255, 195);
        if (table) {
            HiresTableChain(w, rest, carry, 0, 1, cB, cG, cR);
        } else {
            HiresComputedChain(w, rest, carry, 0, 1, cB, cG, cR);
        }
        // The first pixel's up-left share, for the last pixel of its row.
        const std::int32_t lose0 = rest[0] + carry.b[0] + carry.g[0] + carry.r[0] >= 385 ? 255 : 0;
        const std::int32_t sB = Share(w.b[0] + carry.b[0] - lose0, kShareUpLeft);
        const std::int32_t sG = Share(w.g[0] + carry.g[0] - lose0, kShareUpLeft);
        const std::int32_t sR = Share(w.r[0] + carry.r[0] - lose0, kShareUpLeft);
        in.b[W - 1] += sB, in.g[W - 1] += sG, in.r[W - 1] += sR;
        w.b[W - 1] += sB, w.g[W - 1] += sG, w.r[W - 1] += sR;
        rest[W - 1] += sB + sG + sR;
        if (table) {
            HiresTableChain(w, rest, carry, 1, W, cB, cG, cR);
        } else {
            HiresComputedChain(w, rest, carry, 1, W, cB, cG, cR);
        }
        FinishUnits(in, w, carry, rest, -1, 0, W, 255, err, m_errB + row * W, m_errG + row * W,
                    m_errR + row * W, 1, colours, pixels, false);
        if (row + 1 == Height) break;  // the top row sends nothing up
        // Within the table's window every error is small.
        UpShares(err, W, 0, W, in, table);
        in.b[0] += twoUpB, in.g[0] += twoUpG, in.r[0] += twoUpR;
        twoUpB = Share(err.b[W - 1], kShareUpRight);
        twoUpG = Share(err.g[W - 1], kShareUpRight);
        twoUpR = Share(err.r[W - 1], kShareUpRight);
    }
}
