// FLI and interlaced FLI.
//
// Every pixel is matched against the whole palette; then votes decide which
// colours each cell line and each cell may keep. An FLI cell line (four units
// of one character column on one picture line) can show the background, two
// colours of its own (one screen byte per line, from one of eight screen
// banks) and the cell's colour-RAM colour. Colours that do not fit are
// replaced by the nearest that does, the C64 bytes are packed, and the
// picture is repainted from them, so the screen shows exactly what the C64
// data encodes.
//
// Plain FLI uses double-wide units (x, x + 1) and writes field 0 only.
// Interlaced FLI uses single pixels: field 0 the even columns, field 1 the odd
// ones; the fields share background and colour RAM.
//
// The three leftmost character columns carry no picture in FLI; they and the
// bottom four lines get the background colour.
#include "glint64/engine/error_diffusion.h"
#include "glint64/engine/nearest_colour.h"
#include "glint64/engine/palette.h"
#include "glint64/engine/picture_buffer.h"
#include "glint64/engine/share_table.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr int W = CPictureBuffer::Width;
constexpr int H = CPictureBuffer::Height;
constexpr int kFirstColumn = 3;   // first character column with picture
constexpr int kFilledFrom = 196;  // first of the bottom lines given the background

inline int Pos(int x, int y) { return (H - 1 - y) * W + x; }

// Number of colours in the colour set of a cell line, which has at most four
// (one per unit): each step clears the lowest colour, and no table or
// population-count instruction is needed.
inline int CountColours(unsigned set) {
    const unsigned second = set & (set - 1), third = second & (second - 1),
                   fourth = third & (third - 1);
    return int(set != 0) + int(second != 0) + int(third != 0) + int(fourth != 0);
}

// Sixteen vote counters, one 16-bit lane per colour, that take the votes of a
// whole bit set of colours at once, with no branch on the colours. 16 bits
// are enough: the most votes one colour can get is two from every cell line
// of both fields, 2 x 2 x 37 x 200 = 29,600.
class CVoteCounters {
public:
    // One vote for every colour of the bit set.
    void Add(unsigned set) {
        const Lanes s = Lanes{} + std::int16_t(set);
        // A lane whose colour is in the set compares equal, which is -1.
        m_low -= Lanes((s & kLowBits) == kLowBits);
        m_high -= Lanes((s & kHighBits) == kHighBits);
    }
    // The colour with the most votes, the lowest number on equal votes, 0
    // when there are none.
    int MostVoted() const {
        // Votes and colour in one key: more votes first, then the lower
        // number (the key holds 15 - n).
        std::int32_t best = 0;
        for (int n = 0; n < 8; ++n) {
            best = std::max(best, std::int32_t(m_low[n]) * 16 + 15 - n);
            best = std::max(best, std::int32_t(m_high[n]) * 16 + 7 - n);
        }
        return 15 - (best & 15);
    }
    // The counts as plain numbers (for the work array of the picture).
    void CopyTo(int votes[16]) const {
        for (int n = 0; n < 8; ++n) {
            votes[n] = m_low[n];
            votes[n + 8] = m_high[n];
        }
    }

private:
    typedef std::int16_t Lanes __attribute__((vector_size(16)));
    static constexpr Lanes kLowBits = {1, 2, 4, 8, 16, 32, 64, 128};
    static constexpr Lanes kHighBits = {0x100,  0x200,  0x400,  0x800,
                                        0x1000, 0x2000, 0x4000, std::int16_t(-0x8000)};
    Lanes m_low = {}, m_high = {};
};

// Bit sets of the colours of every cell line of columns 3..39, per field.
using LineColours = std::uint16_t[2][H][40 - kFirstColumn];

// The four units of cell line (C, y) in a field: x = 8C + 2j + offset.
inline unsigned UnitColours(const std::uint8_t* index, int C, int y, int offset) {
    const std::uint8_t* p = index + Pos(8 * C + offset, y);
    return 1u << p[0] | 1u << p[2] | 1u << p[4] | 1u << p[6];
}

// The most frequent colour of up to four votes, given as the sets of the
// colours with at least one, two, three and four votes; the lowest number on
// equal votes, 0 with no votes. Selected without branches: which of them wins
// is as unpredictable as the picture.
inline int MostVotedOfLevels(unsigned one, unsigned two, unsigned three, unsigned four) {
    unsigned pick = one;
    pick = two ? two : pick;
    pick = three ? three : pick;
    pick = four ? four : pick;
    return std::countr_zero(pick | 0x10000u) & 15;
}

// Line colours, remap and pack of one field, once the background and the cell
// colours are known. `wide` is true for plain FLI, whose units are two
// pixels; `offset` is 1 for field 1 of interlaced FLI.
void FinishField(CPictureBuffer& pb, int field, int offset, bool wide, int background) {
    const unsigned backgroundBit = 1u << background;
    for (int y = 0; y < H; ++y) {
        const int R = y / 8, L = y % 8;
        // Columns 0..2 are all background: bitmap 0, and their line colours
        // were never chosen, so screen 0.
        for (int C = 0; C < kFirstColumn; ++C) {
            pb.m_fliBitmap[field][(R * 40 + C) * 8 + L] = 0;
            pb.m_fliScreen[field][L][R * 40 + C] = 0;
        }
        std::uint8_t* const line = pb.m_index + Pos(0, y);
        for (int C = kFirstColumn; C < 40; ++C) {
            const int cell = pb.m_cellColour[R][C];
            std::uint8_t* const unit = line + 8 * C + offset;  // units at unit[0], [2], [4], [6]
            // The %10 colour is the most voted of the units that are neither
            // background nor cell colour, the %01 colour the most voted of
            // those left over. Votes are counted as the sets of colours with
            // at least one, two, three and four of them.
            const unsigned u0 = 1u << unit[0], u1 = 1u << unit[2], u2 = 1u << unit[4],
                           u3 = 1u << unit[6];
            const unsigned voters = ~(backgroundBit | 1u << cell);
            unsigned one = 0, two = 0, three = 0, four = 0;
            auto vote = [&](unsigned u) {
                const unsigned v = u & voters;
                four |= three & v;
                three |= two & v;
                two |= one & v;
                one |= v;
            };
            vote(u0);
            vote(u1);
            vote(u2);
            vote(u3);
            const int c10 = MostVotedOfLevels(one, two, three, four);
            const unsigned rest = ~(1u << c10);
            const int c01 = MostVotedOfLevels(one & rest, two & rest, three & rest, four & rest);
            pb.m_lineColour10[y][C] = std::uint8_t(c10);
            pb.m_lineColour01[y][C] = std::uint8_t(c01);
            // Remap the units whose colour is none of the four (rare once the
            // votes are done), to the nearest of background, cell colour, %10
            // and %01, the earlier on equal distance.
            const unsigned shown = backgroundBit | 1u << cell | 1u << c10 | 1u << c01;
            if ((u0 | u1 | u2 | u3) & ~shown) {
                const int candidates[4] = {background, cell, c10, c01};
                for (int j = 0; j < 4; ++j)
                    if (!(1u << unit[2 * j] & shown)) {
                        const std::uint8_t colour =
                            std::uint8_t(NearestCandidate(unit[2 * j], candidates, 4));
                        unit[2 * j] = colour;
                        if (wide) unit[2 * j + 1] = colour;
                    }
            }
            // Pack: %00 background, else %11 cell colour, else %01, else %10,
            // tested in that order; written so that each later test overrides.
            std::uint8_t pair[16];
            pair[c10] = 2;
            pair[c01] = 1;
            pair[cell] = 3;
            pair[background] = 0;
            pb.m_fliBitmap[field][(R * 40 + C) * 8 + L] = std::uint8_t(
                pair[unit[0]] << 6 | pair[unit[2]] << 4 | pair[unit[4]] << 2 | pair[unit[6]]);
            pb.m_fliScreen[field][L][R * 40 + C] = std::uint8_t(16 * (c01 % 16) + c10 % 16);
        }
    }
    for (int R = 0; R < 25; ++R)
        for (int C = 0; C < 40; ++C) pb.m_fliColour[R * 40 + C] = pb.m_cellColour[R][C];
}

// Gives every pixel of the left three character columns and of the bottom
// four lines the background.
void FillBorder(CPictureBuffer& pb, int background) {
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = pb.m_index + Pos(0, y);
        if (y >= kFilledFrom)
            std::memset(row, background, W);
        else
            std::memset(row, background, 8 * kFirstColumn);
    }
}

void Repaint(CPictureBuffer& pb);

// Everything after the mapping, for `fields` fields (1 for plain FLI, 2 for
// interlaced FLI): background vote, fill, colour-RAM vote, and per field the
// line colours, remap and pack; then the repaint.
//
// The colour set of every cell line is taken once. The fill changes no cell
// line of columns 3..39 above line 196 and turns the lines from 196 on into
// background only, so the counts without the background follow from the same
// sets.
void Analyse(CPictureBuffer& pb, int fields, bool optimiseBorder) {
    LineColours colours;
    for (int field = 0; field < fields; ++field)
        for (int y = 0; y < H; ++y)
            for (int C = kFirstColumn; C < 40; ++C)
                colours[field][y][C - kFirstColumn] =
                    std::uint16_t(UnitColours(pb.m_index, C, y, field));
    // Background vote: two votes to each colour of a line with four colours,
    // one to each colour of a line with three; over both fields in
    // interlaced FLI. Without the border option the border colour is used.
    int background;
    if (optimiseBorder) {
        CVoteCounters votes;
        for (int field = 0; field < fields; ++field)
            for (int y = 0; y < H; ++y)
                for (int C = 0; C < 40 - kFirstColumn; ++C) {
                    // Clearing the lowest colour twice leaves a colour when
                    // there are three or more, three times when there are four.
                    const unsigned set = colours[field][y][C];
                    const unsigned second = set & (set - 1), third = second & (second - 1);
                    votes.Add(third ? set : 0);
                    votes.Add(third & (third - 1) ? set : 0);
                }
        background = votes.MostVoted();
    } else {
        background = ColourNumberOf(pb.m_clrD020);
    }
    pb.m_fliBackground = std::uint8_t(background);
    FillBorder(pb, background);
    // Distinct counts without the background.
    const unsigned others = ~(1u << background);
    for (int field = 0; field < fields; ++field)
        for (int y = 0; y < H; ++y)
            for (int C = 0; C < 40 - kFirstColumn; ++C) {
                if (y >= kFilledFrom) colours[field][y][C] = std::uint16_t(1u << background);
                pb.m_distinct[field][y][C] =
                    std::uint8_t(CountColours(colours[field][y][C] & others));
            }
    // Colour-RAM vote per cell: every field line with three or four colours
    // besides the background gives one vote to each of them.
    for (int R = 0; R < 25; ++R)
        for (int C = kFirstColumn; C < 40; ++C) {
            CVoteCounters votes;
            for (int L = 0; L < 8; ++L)
                for (int field = 0; field < fields; ++field) {
                    const int y = 8 * R + L;
                    votes.Add(pb.m_distinct[field][y][C - kFirstColumn] >= 3
                                  ? colours[field][y][C - kFirstColumn] & others
                                  : 0);
                }
            pb.m_cellColour[R][C] = std::uint8_t(votes.MostVoted());
            if (R == 24 && C == 39) votes.CopyTo(pb.m_votes[0]);
        }
    // Each field chooses its own line colours, remaps and packs.
    for (int field = 0; field < fields; ++field)
        FinishField(pb, field, field, fields == 1, background);
    Repaint(pb);
}

void Repaint(CPictureBuffer& pb) {
    std::uint8_t* px = pb.m_pBits;
    for (int p = 0; p < CPictureBuffer::Pixels; ++p, px += 4)
        PutColour(px, C64Palette[pb.m_index[p]]);
}

// The error carried from a unit to the next one of its row.
struct Carry {
    std::int32_t b = 0, g = 0, r = 0;
};

// The dithered palette mapping of both FLI modes: units of `step` pixels
// (two in plain FLI, one in interlaced FLI), the target of a unit the average
// of its pixels (or the pixel itself) plus its accumulator entry, the unit's
// colour number stored at each of its pixels.
//
// Nothing crosses a row end in these modes: units at x >= 318 pass nothing
// right or up-right, so in plain FLI only the last unit of a row is silent
// and in interlaced FLI column 318 passes nothing to its right either (a
// pixel of the last column gets error only from the pixel below it). A unit
// of the row above needs only the units up to one column to its right in the
// row below, so two rows are converted side by side, the upper one two units
// behind: their chains from unit to unit (carried error, target, nearest
// colour, error, right share) are independent and the processor overlaps
// them. Each entry receives the same shares as when the units are converted
// one by one in buffer order, so colours and accumulators are the same.
//
// The accumulators are prepared on the way instead of in a pass of their own:
// the bottom row's entries are halved first; an entry of any other row is
// first reached by the up-right share of the unit below-left of it, which is
// stored rather than added (and the right pixel of a double-wide unit, which
// receives nothing, is cleared with it); the entries that no up-right share
// reaches (those of the first unit, and of the last column in interlaced FLI)
// are cleared before their row is reached. So every entry ends as prepared plus
// its shares, without a separate sweep over the 768 KB of accumulators.
template <int step>
__attribute__((always_inline)) inline void DitherToPalette(CPictureBuffer& pb) {
    constexpr int units = W / step;
    constexpr int kLastSender = W - 2;  // units at x >= 318 send nothing right or up-right
    constexpr int kCommonBits = 13;
    constexpr std::int32_t kCommonSpan = 1 << (kCommonBits - 1);
    static_assert(kCommonSpan + 255 <= CShareEntries::kSpan && kCommonSpan <= 32768);
    const CNearestColourSearch& search = NearestColourSearch();
    const CShareTable& table = CShareTable::Get();
    const CShareEntries::Entry* const share = CShareEntries::Get().At();
    std::int32_t red[16], green[16], blue[16];
    for (int n = 0; n < 16; ++n) {
        red[n] = RedOf(C64Palette[n]);
        green[n] = GreenOf(C64Palette[n]);
        blue[n] = BlueOf(C64Palette[n]);
    }
    const std::uint8_t* const bits = pb.m_pBits;
    std::uint8_t* const index = pb.m_index;
    std::int32_t* const accB = pb.m_errB;
    std::int32_t* const accG = pb.m_errG;
    std::int32_t* const accR = pb.m_errR;
    // Converts unit k of the row at buffer position `base`; with `sendsUp`
    // its up shares go to the row above (the top row sends none). The entries
    // of the row above are the same arrays one row on, and the colour number
    // is stored last, so no entry has to be read again after it.
    auto convert = [&]<bool sendsUp>(int base, int k, Carry& carry) __attribute__((always_inline)) {
        const int x = k * step;
        const int p = base + x;
        const std::uint8_t* const px = bits + std::size_t(p) * 4;
        // What does not wait for the unit to the left first.
        const std::int32_t eB = accB[p], eG = accG[p], eR = accR[p];
        std::int32_t b = eB, g = eG, r = eR;
        if constexpr (step == 2) {
            b += (px[0] + px[4]) / 2;
            g += (px[1] + px[5]) / 2;
            r += (px[2] + px[6]) / 2;
        } else {
            b += px[0];
            g += px[1];
            r += px[2];
        }
        accB[p] = eB + carry.b;
        accG[p] = eG + carry.g;
        accR[p] = eR + carry.r;
        b += carry.b;
        g += carry.g;
        r += carry.r;
        // One test for the common case: targets within -4096..4095 suit the
        // key search, and their errors (the target less a component of
        // 0..255) lie in the window of the share entries.
        const bool common = ((std::uint32_t(r + kCommonSpan) | std::uint32_t(g + kCommonSpan) |
                              std::uint32_t(b + kCommonSpan)) >>
                             kCommonBits) == 0;
        const int n = common ? search.NearestInRange(r, g, b) : search.Nearest(r, g, b);
        b -= blue[n];
        g -= green[n];
        r -= red[n];
        std::int32_t ulB, ulG, ulR, uB, uG, uR, urB, urG, urR;
        if (common) [[likely]] {
            const CShareEntries::Entry& sB = share[b];
            const CShareEntries::Entry& sG = share[g];
            const CShareEntries::Entry& sR = share[r];
            carry = {sB.right, sG.right, sR.right};
            ulB = sB.upLeft, ulG = sG.upLeft, ulR = sR.upLeft;
            uB = sB.up, uG = sG.up, uR = sR.up;
            urB = sB.upRight, urG = sG.upRight, urR = sR.upRight;
        } else {
            const Shares sB = table.Of(b), sG = table.Of(g), sR = table.Of(r);
            carry = {sB.right, sG.right, sR.right};
            ulB = sB.upLeft, ulG = sG.upLeft, ulR = sR.upLeft;
            uB = sB.up, uG = sG.up, uR = sR.up;
            urB = sB.upRight, urG = sG.upRight, urR = sR.upRight;
        }
        const bool sendsRight = x < kLastSender;
        if constexpr (sendsUp) {
            const int above = p + W;
            if (k > 0) {
                accB[above - step] += ulB;
                accG[above - step] += ulG;
                accR[above - step] += ulR;
            }
            accB[above] += uB;
            accG[above] += uG;
            accR[above] += uR;
            if (sendsRight) {
                accB[above + step] = urB;
                accG[above + step] = urG;
                accR[above + step] = urR;
                if constexpr (step == 2) accB[above + 3] = accG[above + 3] = accR[above + 3] = 0;
            }
        }
        if (!sendsRight) carry = {};
        index[p] = std::uint8_t(n);
        if constexpr (step == 2) index[p + 1] = std::uint8_t(n);
    };

    for (std::int32_t* acc : {accB, accG, accR})
        for (int p = 0; p < W; ++p) acc[p] /= 2;

    // Rows in pairs, the upper one two units behind; the top row sends
    // nothing up. Before a pair, the entries of the rows it sends to that no
    // up-right share reaches are cleared.
    auto convertPair = [&]<bool upperSendsUp>(int lower) __attribute__((always_inline)) {
        const int lowBase = lower * W, highBase = lowBase + W;
        for (std::int32_t* acc : {accB, accG, accR}) {
            acc[highBase] = acc[highBase + 1] = acc[highBase + W - 1] = 0;
            if (upperSendsUp)
                acc[highBase + W] = acc[highBase + W + 1] = acc[highBase + 2 * W - 1] = 0;
        }
        Carry low, high;
        convert.template operator()<true>(lowBase, 0, low);
        convert.template operator()<true>(lowBase, 1, low);
        for (int k = 2; k < units; ++k) {
            convert.template operator()<true>(lowBase, k, low);
            convert.template operator()<upperSendsUp>(highBase, k - 2, high);
        }
        convert.template operator()<upperSendsUp>(highBase, units - 2, high);
        convert.template operator()<upperSendsUp>(highBase, units - 1, high);
    };
    for (int lower = 0; lower < H - 2; lower += 2) convertPair.template operator()<true>(lower);
    convertPair.template operator()<false>(H - 2);
}

// The mapping is the hot loop of both modes; on processors with AVX2 a copy
// compiled for them runs (a shorter nearest-colour search), elsewhere the
// plain x86-64 one. Both give the same results; a build can define
// GLINT64_VECTOR_CLONES as empty to have only the plain one (and test it).
#ifndef GLINT64_VECTOR_CLONES
#if defined(__x86_64__) && defined(__linux__)
#define GLINT64_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define GLINT64_VECTOR_CLONES
#endif
#endif
GLINT64_VECTOR_CLONES void DitherUnitsToPalette(CPictureBuffer& pb) { DitherToPalette<2>(pb); }
GLINT64_VECTOR_CLONES void DitherPixelsToPalette(CPictureBuffer& pb) { DitherToPalette<1>(pb); }

}  // namespace

void CPictureBuffer::ConvertFli(bool dither, bool optimiseBorder) {
    // 1. Map every unit to the palette: without dithering only the units
    // right of the three border columns, with dithering all of them.
    const CNearestColourSearch& search = NearestColourSearch();
    if (!dither) {
        for (int y = H - 1; y >= 0; --y)
            for (int x = 8 * kFirstColumn; x < W; x += 2) {
                const int p = Pos(x, y);
                const std::uint8_t* px = m_pBits + std::size_t(p) * 4;
                const int n = search.NearestInRange((px[2] + px[6]) / 2, (px[1] + px[5]) / 2,
                                                    (px[0] + px[4]) / 2);
                m_index[p] = m_index[p + 1] = std::uint8_t(n);
            }
    } else {
        DitherUnitsToPalette(*this);  // prepares the accumulators itself
    }
    // 2.-11. Votes, fill, remap, pack and repaint.
    Analyse(*this, 1, optimiseBorder);
}

void CPictureBuffer::ConvertFliInterlaced(bool dither, bool optimiseBorder) {
    // 1. Map every pixel to the palette; the colour number stays at the
    // pixel's own position.
    const CNearestColourSearch& search = NearestColourSearch();
    if (!dither) {
        for (int y = H - 1; y >= 0; --y)
            for (int x = 8 * kFirstColumn; x < W; ++x) {
                const int p = Pos(x, y);
                const std::uint8_t* px = m_pBits + std::size_t(p) * 4;
                m_index[p] = std::uint8_t(search.NearestInRange(px[2], px[1], px[0]));
            }
    } else {
        DitherPixelsToPalette(*this);  // prepares the accumulators itself
    }
    // 2.-8. Votes over both fields, fill, each field's line colours, remap
    // and pack, repaint.
    Analyse(*this, 2, optimiseBorder);
}
