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
#include "error_diffusion.h"
#include "nearest_colour.h"
#include "palette.h"
#include "picture_buffer.h"
#include "share_table.h"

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

// Number of colours in a bit set of up to 16 colours (generic x86-64 has no
// population-count instruction, and this runs for every cell line).
inline int CountColours(unsigned set) {
    static constexpr std::uint8_t kNibble[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    return kNibble[set & 15] + kNibble[(set >> 4) & 15] + kNibble[(set >> 8) & 15] + kNibble[(set >> 12) & 15];
}

// The most frequent of `n` (up to four) unit colours, each unit one vote; the
// lowest number on equal votes, 0 when there are none. The same answer as
// counting votes for all sixteen colours.
inline int MostVotedOf(const int* units, int n) {
    int best = 0, bestVotes = 0;
    for (int i = 0; i < n; ++i) {
        int votes = 0;
        for (int j = 0; j < n; ++j) votes += units[j] == units[i];
        if (votes > bestVotes || (votes == bestVotes && units[i] < best)) {
            best = units[i];
            bestVotes = votes;
        }
    }
    return best;
}

// The colour of the most votes; the lowest number on equal votes, 0 with none.
int MostVoted(const int votes[16]) {
    int best = 0;
    for (int n = 1; n < 16; ++n)
        if (votes[n] > votes[best]) best = n;
    return best;
}

// The four units of cell line (C, y) in a field: x = 8C + 2j + offset.
struct FieldView {
    CPictureBuffer& pb;
    int offset;  // 0, or 1 for field 1 of interlaced FLI
    int Unit(int C, int y, int j) const { return pb.m_index[Pos(8 * C + 2 * j + offset, y)]; }
    // Bit set of the colours of the cell line's units.
    unsigned Colours(int C, int y) const {
        const std::uint8_t* p = pb.m_index + Pos(8 * C + offset, y);
        return 1u << p[0] | 1u << p[2] | 1u << p[4] | 1u << p[6];
    }
};

// Distinct counts of all cell lines of columns 3..39 of a field, leaving out
// the colours of `exclude` (a bit set).
void CountDistinct(const FieldView& f, int field, unsigned exclude) {
    for (int y = 0; y < H; ++y)
        for (int C = kFirstColumn; C < 40; ++C)
            f.pb.m_distinct[field][y][C - kFirstColumn] =
                std::uint8_t(CountColours(f.Colours(C, y) & ~exclude));
}

// Background votes of a field: two votes to each colour of a line with four
// colours, one to each colour of a line with three.
void VoteBackground(const FieldView& f, int field, int votes[16]) {
    for (int y = 0; y < H; ++y)
        for (int C = kFirstColumn; C < 40; ++C) {
            const int count = f.pb.m_distinct[field][y][C - kFirstColumn];
            if (count < 3) continue;
            const int weight = count == 4 ? 2 : 1;
            for (unsigned set = f.Colours(C, y); set; set &= set - 1)
                votes[std::countr_zero(set)] += weight;
        }
}

// Colour-RAM votes of one cell in one field: each line with three or four
// colours besides the background gives one vote to each of them.
void VoteCellColour(const FieldView& f, int field, int C, int R, int background, int votes[16]) {
    for (int L = 0; L < 8; ++L) {
        const int y = 8 * R + L;
        const int count = f.pb.m_distinct[field][y][C - kFirstColumn];
        if (count < 3) continue;
        for (unsigned set = f.Colours(C, y) & ~(1u << background); set; set &= set - 1)
            ++votes[std::countr_zero(set)];
    }
}

// Gives every pixel of the left three character columns and of the bottom
// four lines the background.
void FillBorder(CPictureBuffer& pb, int background) {
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = pb.m_index + Pos(0, y);
        if (y >= kFilledFrom) std::memset(row, background, W);
        else std::memset(row, background, 8 * kFirstColumn);
    }
}

// Steps shared by both modes once the background and cell colours are known:
// the line-colour votes, the remap and the pack of one field. `wide` is true
// for plain FLI, whose units are two pixels.
void FinishField(CPictureBuffer& pb, int field, int offset, bool wide, int background) {
    for (int y = 0; y < H; ++y) {
        const int R = y / 8, L = y % 8;
        // Columns 0..2 are all background: bitmap 0, and their line colours
        // were never chosen, so screen 0.
        for (int C = 0; C < kFirstColumn; ++C) {
            pb.m_fliBitmap[field][(R * 40 + C) * 8 + L] = 0;
            pb.m_fliScreen[field][L][R * 40 + C] = 0;
        }
        std::uint8_t* line = pb.m_index + Pos(0, y);
        for (int C = kFirstColumn; C < 40; ++C) {
            const int cell = pb.m_cellColour[R][C];
            std::uint8_t* unit = line + 8 * C + offset;  // units at unit[0], [2], [4], [6]
            // Line colours: %10 by the votes of the units that are neither
            // background nor cell colour, %01 by those left over.
            int voters[4], n = 0;
            for (int j = 0; j < 4; ++j) {
                const int u = unit[2 * j];
                if (u != background && u != cell) voters[n++] = u;
            }
            const int c10 = MostVotedOf(voters, n);
            int m = 0;
            for (int i = 0; i < n; ++i)
                if (voters[i] != c10) voters[m++] = voters[i];
            const int c01 = MostVotedOf(voters, m);
            pb.m_lineColour10[y][C] = std::uint8_t(c10);
            pb.m_lineColour01[y][C] = std::uint8_t(c01);
            // Remap what does not fit, then pack: %00 background, %11 cell
            // colour, %01 and %10 the line colours, tested in that order.
            const int candidates[4] = {background, cell, c10, c01};
            std::uint8_t bits = 0;
            for (int j = 0; j < 4; ++j) {
                int colour = unit[2 * j];
                if (colour != background && colour != cell && colour != c10 && colour != c01) {
                    colour = NearestCandidate(colour, candidates, 4);
                    unit[2 * j] = std::uint8_t(colour);
                    if (wide) unit[2 * j + 1] = std::uint8_t(colour);
                }
                const int pair = colour == background ? 0 : colour == cell ? 3 : colour == c01 ? 1 : 2;
                bits = std::uint8_t(bits << 2 | pair);
            }
            pb.m_fliBitmap[field][(R * 40 + C) * 8 + L] = bits;
            pb.m_fliScreen[field][L][R * 40 + C] = std::uint8_t(16 * (c01 % 16) + c10 % 16);
        }
    }
    for (int R = 0; R < 25; ++R)
        for (int C = 0; C < 40; ++C) pb.m_fliColour[R * 40 + C] = pb.m_cellColour[R][C];
}

void Repaint(CPictureBuffer& pb) {
    std::uint8_t* px = pb.m_pBits;
    for (int p = 0; p < CPictureBuffer::Pixels; ++p, px += 4) PutColour(px, C64Palette[pb.m_index[p]]);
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
// receives nothing, is cleared with it); the few entries that no up-right
// share reaches (the first column, and the last one in interlaced FLI) are
// cleared before their row is reached. So every entry ends as prepared plus
// its shares, without a separate sweep over the 768 KB of accumulators.
template <int step>
__attribute__((always_inline)) inline void DitherToPalette(CPictureBuffer& pb) {
    constexpr int units = W / step;
    constexpr int kLastSender = W - 2;  // units at x >= 318 send nothing right or up-right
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
    // The top row sends nothing up; its up shares go here and are dropped.
    std::int32_t dropped[3][W] = {};

    // Converts unit k of the row at buffer position `base`, whose up shares
    // go to up[0..2] (blue, green, red entries of the row above).
    auto convert = [&](int base, std::int32_t* const* up, int k, Carry& carry) __attribute__((always_inline)) {
        const int x = k * step;
        const int p = base + x;
        const std::uint8_t* const px = bits + std::size_t(p) * 4;
        // What does not wait for the unit to the left first.
        std::int32_t b = accB[p], g = accG[p], r = accR[p];
        if constexpr (step == 2) {
            b += (px[0] + px[4]) / 2;
            g += (px[1] + px[5]) / 2;
            r += (px[2] + px[6]) / 2;
        } else {
            b += px[0];
            g += px[1];
            r += px[2];
        }
        accB[p] += carry.b;
        accG[p] += carry.g;
        accR[p] += carry.r;
        b += carry.b;
        g += carry.g;
        r += carry.r;
        const int n = search.Nearest(r, g, b);
        index[p] = std::uint8_t(n);
        if constexpr (step == 2) index[p + 1] = std::uint8_t(n);
        b -= blue[n];
        g -= green[n];
        r -= red[n];
        std::int32_t ulB, ulG, ulR, uB, uG, uR, urB, urG, urR;
        if (CShareEntries::InWindow(b, g, r)) [[likely]] {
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
        if (k > 0) {
            up[0][x - step] += ulB;
            up[1][x - step] += ulG;
            up[2][x - step] += ulR;
        }
        up[0][x] += uB;
        up[1][x] += uG;
        up[2][x] += uR;
        if (x < kLastSender) {
            up[0][x + step] = urB;
            up[1][x + step] = urG;
            up[2][x + step] = urR;
            if constexpr (step == 2) up[0][x + 3] = up[1][x + 3] = up[2][x + 3] = 0;
        } else {
            carry = {};
        }
    };

    for (std::int32_t* acc : {accB, accG, accR})
        for (int p = 0; p < W; ++p) acc[p] /= 2;

    for (int lower = 0; lower < H; lower += 2) {
        const int upper = lower + 1;
        const int lowBase = lower * W, highBase = upper * W;
        std::int32_t* const lowUp[3] = {accB + highBase, accG + highBase, accR + highBase};
        std::int32_t* const highUp[3] = {
            upper + 1 < H ? accB + highBase + W : dropped[0],
            upper + 1 < H ? accG + highBase + W : dropped[1],
            upper + 1 < H ? accR + highBase + W : dropped[2],
        };
        for (std::int32_t* const* up : {lowUp, highUp})
            for (int c = 0; c < 3; ++c) up[c][0] = up[c][1] = up[c][W - 1] = 0;
        Carry low, high;
        convert(lowBase, lowUp, 0, low);
        convert(lowBase, lowUp, 1, low);
        for (int k = 2; k < units; ++k) {
            convert(lowBase, lowUp, k, low);
            convert(highBase, highUp, k - 2, high);
        }
        convert(highBase, highUp, units - 2, high);
        convert(highBase, highUp, units - 1, high);
    }
}

// The mapping is the hot loop of both modes; on processors with AVX2 a copy
// compiled for them runs (a shorter nearest-colour search), elsewhere the
// plain x86-64 one. Both give the same results.
#if defined(__x86_64__) && defined(__linux__)
#define GLINT64_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define GLINT64_VECTOR_CLONES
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
                const int n = search.NearestInRange((px[2] + px[6]) / 2, (px[1] + px[5]) / 2, (px[0] + px[4]) / 2);
                m_index[p] = m_index[p + 1] = std::uint8_t(n);
            }
    } else {
        DitherUnitsToPalette(*this);  // prepares the accumulators itself
    }
    FieldView f{*this, 0};
    // 2.-3. Background by vote, or the border colour.
    CountDistinct(f, 0, 0);
    int* votes = m_votes[0];
    std::fill(votes, votes + 16, 0);
    VoteBackground(f, 0, votes);
    const int background = optimiseBorder ? MostVoted(votes) : ColourNumberOf(m_clrD020);
    m_fliBackground = std::uint8_t(background);
    // 4.-6. Fill, recount without the background, colour-RAM vote.
    FillBorder(*this, background);
    CountDistinct(f, 0, 1u << background);
    for (int R = 0; R < 25; ++R)
        for (int C = kFirstColumn; C < 40; ++C) {
            std::fill(votes, votes + 16, 0);
            VoteCellColour(f, 0, C, R, background, votes);
            m_cellColour[R][C] = std::uint8_t(MostVoted(votes));
        }
    // 7.-10. Line colours, remap, pack; 11. repaint.
    FinishField(*this, 0, 0, true, background);
    Repaint(*this);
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
    const FieldView fields[2] = {{*this, 0}, {*this, 1}};
    // 2. One background vote over both fields (field 1 counts into the same
    // counters).
    int* votes = m_votes[0];
    std::fill(votes, votes + 16, 0);
    for (int field = 0; field < 2; ++field) {
        CountDistinct(fields[field], field, 0);
        VoteBackground(fields[field], field, votes);
    }
    const int background = optimiseBorder ? MostVoted(votes) : ColourNumberOf(m_clrD020);
    m_fliBackground = std::uint8_t(background);
    // 3.-5. Fill, recount both fields without the background, one colour-RAM
    // vote over the sixteen field lines of each cell.
    FillBorder(*this, background);
    for (int field = 0; field < 2; ++field) CountDistinct(fields[field], field, 1u << background);
    for (int R = 0; R < 25; ++R)
        for (int C = kFirstColumn; C < 40; ++C) {
            std::fill(votes, votes + 16, 0);
            VoteCellColour(fields[0], 0, C, R, background, votes);
            VoteCellColour(fields[1], 1, C, R, background, votes);
            m_cellColour[R][C] = std::uint8_t(MostVoted(votes));
        }
    // 6.-7. Each field chooses its own line colours, remaps and packs.
    FinishField(*this, 0, 0, false, background);
    FinishField(*this, 1, 1, false, background);
    // 8. Repaint both fields.
    Repaint(*this);
}
