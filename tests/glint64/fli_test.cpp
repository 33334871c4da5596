/*
 * Tests the FLI and interlaced FLI conversions in three ways. Written blocks are decoded back to
 * colour numbers and must match the repainted picture. Fast conversions are compared byte for byte
 * with two step-by-step transcriptions: ReferenceFliMapping turns pixels into colour numbers and
 * spreads error, and ReferenceFliAnalysis votes on the background, cell and line colours and packs
 * the result. Hand-made pictures check single choices. The mapping, or the plain nearest-colour
 * search, must fill m_index before the analysis runs, because every vote reads those numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>

#include "glint64/output/c64_data.h"
#include "tests/glint64/fli_decode.h"
#include "tests/glint64/test_pictures.h"

namespace {

// Writes one block through WriteC64Data into a fresh vector; `kind` is a mode for the first block
// or FliSecondField for the interlaced second one.
std::vector<std::uint8_t> Block(const CPictureBuffer& pb, int kind) {
    std::vector<std::uint8_t> out;
    WriteC64Data(pb, kind, out);
    return out;
}

// Decodes the written blocks and requires them to show exactly the repainted
// picture, and every cell line of every field to use at most the
// background, two line colours and the cell colour.
void ExpectDecodesToPicture(const CPictureBuffer& pb, bool interlaced) {
    // An empty second block makes DecodeFli read field 0 for every pixel, which is how plain FLI
    // decodes.
    const auto first = Block(pb, interlaced ? ModeFliInterlaced : ModeFli);
    const auto second = interlaced ? Block(pb, FliSecondField) : std::vector<std::uint8_t>{};
    ASSERT_EQ(first.size(), 17386u);
    const std::vector<int> decoded = DecodeFli(first, second);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(decoded[y * 320 + x], PixelColourNumber(pb, x, y))
                << "pixel " << x << "," << y;
    // Offset 1 of the block loaded at $3FFE is address $3FFF, the byte DecodeFli takes its
    // background from.
    const int background = first[1];
    for (int field = 0; field < (interlaced ? 2 : 1); ++field)
        for (int y = 0; y < 200; ++y)
            for (int C = 0; C < 40; ++C) {
                // Bit n of `used` is set when colour number n appears among the four units of this
                // field's cell line; x = 8C + 2j + field picks the even pixels for field 0 and the
                // odd ones for field 1.
                unsigned used = 0;
                for (int j = 0; j < 4; ++j)
                    used |= 1u << PixelColourNumber(pb, 8 * C + 2 * j + field, y);
                // In plain FLI a two-bit unit covers two pixels, so both pixels of each pair must
                // carry the same number.
                if (!interlaced) {
                    for (int j = 0; j < 4; ++j)
                        ASSERT_EQ(PixelColourNumber(pb, 8 * C + 2 * j, y),
                                  PixelColourNumber(pb, 8 * C + 2 * j + 1, y));
                }
                // After the background and the cell's colour RAM nibble are taken out, at most two
                // colours may remain, the two that a line's screen byte can hold.
                used &= ~(1u << background);
                used &= ~(1u << (first[0x8000 - 0x3FFE + (y / 8) * 40 + C] & 15));
                ASSERT_LE(std::popcount(used), 2) << "cell line " << C << "," << y;
                if (C < 3 || y >= 196) {
                    ASSERT_EQ(used, 0u);
                }
            }
}

TEST(Glint64Fli, DecodedBlocksEqualTheRepaintedPicture) {
    auto photo = PhotoPicture();
    std::mt19937 rng(7);
    auto noise = MakePicture([&](int, int) {
        return Rgb{int(rng() % 256), int(rng() % 256), int(rng() % 256)};
    });
    // Photo and noise, each in both modes with dithering and optimising switched on and off: eight
    // conversions per picture, each on its own copy of the source.
    for (const CPictureBuffer* source : {photo.get(), noise.get()})
        for (bool interlaced : {false, true})
            for (bool dither : {false, true})
                for (bool optimise : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << (source == photo.get() ? "photo" : "noise")
                                 << (interlaced ? " IFLI" : " FLI") << " dither " << dither
                                 << " optimise " << optimise);
                    auto pb = std::make_unique<CPictureBuffer>();
                    CopyState(*source, *pb);
                    // Without optimising, the background is taken from this border slot, so
                    // palette colour 9 must come back as m_fliBackground.
                    pb->m_clrD020 = C64Palette[9];
                    pb->Convert(interlaced ? ModeFliInterlaced : ModeFli, dither, false, optimise);
                    if (!optimise) {
                        EXPECT_EQ(pb->m_fliBackground, 9);
                    }
                    ExpectDecodesToPicture(*pb, interlaced);
                }
}

// The dithered palette mapping of both FLI modes transcribed step by step:
// every unit in buffer order, nearest colour by the plain search, each share
// added as it is made, the colour number stored at the unit's pixels. After a
// conversion the accumulators hold exactly what the mapping spread, so they
// must match.
void ReferenceFliMapping(CPictureBuffer& pb, bool interlaced) {
    // Only the bottom row keeps carried error, halved with truncation toward zero (-7 / 2 = -3);
    // all other entries start from zero.
    std::int32_t* acc[3] = {pb.m_errB, pb.m_errG, pb.m_errR};
    for (auto* a : acc) {
        for (int p = 0; p < 320; ++p) a[p] /= 2;
        for (int p = 320; p < 64000; ++p) a[p] = 0;
    }
    // Plain FLI maps units of two pixels, and interlaced FLI maps single pixels.
    const int step = interlaced ? 1 : 2;
    for (int p = 0; p < 64000; p += step) {
        // Buffer position p = (199 - y) * 320 + x, so the loop starts at the bottom row and works
        // upward, and p + 320 is the row above.
        const int x = p % 320, y = 199 - p / 320;
        const std::uint8_t* px = pb.m_pBits + p * 4;
        int t[3];
        for (int ch = 0; ch < 3; ++ch)
            t[ch] = (interlaced ? px[ch] : (px[ch] + px[ch + 4]) / 2) + acc[ch][p];
        // NearestColour takes red, green and blue, while pixels are stored blue, green, red, so
        // t[2] is red.
        const int n = NearestColour(t[2], t[1], t[0]);
        for (int i = 0; i < step; ++i) pb.m_index[p + i] = std::uint8_t(n);
        // The error is measured against the chosen palette colour's components, in the same blue,
        // green, red order as t.
        const int comp[3] = {BlueOf(C64Palette[n]), GreenOf(C64Palette[n]), RedOf(C64Palette[n])};
        for (int ch = 0; ch < 3; ++ch) {
            const int e = t[ch] - comp[ch];
            // The right share needs a unit to the right: x <= 316 for pairs, x <= 317 for single
            // pixels, so column 318 in IFLI passes nothing to 319. Shares truncate: an error of 30
            // gives 12, 5, 9 and 2, so 2 of the 30 are lost.
            if (x <= 317 - (step - 1)) acc[ch][p + step] += e * 69 / 163;
            // The top picture row (y = 0) is the last row of the buffer and has no row above to
            // receive shares.
            if (y >= 1) {
                // The up-left share needs a unit on the left, so the first unit of a row skips it.
                if (x >= step) acc[ch][p + 320 - step] += e * 31 / 163;
                acc[ch][p + 320] += e * 49 / 163;
                if (x <= 317 - (step - 1)) acc[ch][p + 320 + step] += e * 13 / 163;
            }
        }
    }
}

// Three conversions in a row, so each starts from what the previous one left
// in the bottom row; the pixels between them are the repainted picture, as in
// the live view. The carried error reaches from none to far beyond the
// 16-bit range of the fast nearest-colour search and the window of the share
// entries, so the general paths are compared as well.
TEST(Glint64Fli, DitheredMappingEqualsTheTranscription) {
    auto photo = PhotoPicture();
    std::mt19937 rng(11);
    auto noise = MakePicture([&](int, int) {
        return Rgb{int(rng() % 256), int(rng() % 256), int(rng() % 256)};
    });
    struct Case {
        const char* name;
        const CPictureBuffer* picture;
        // Every accumulator entry starts within this range, but the mapping keeps only the bottom
        // row, halved.
        int carried;  // the bottom row's entries start within +-carried
    } cases[] = {
        {"photo, no carried error", photo.get(), 0},
        {"photo, moderate carried error", photo.get(), 400},
        {"noise, moderate carried error", noise.get(), 400},
        {"noise, error beyond the share window", noise.get(), 40000},
        {"noise, targets beyond 16 bits", noise.get(), 400000},
    };
    for (const Case& c : cases)
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (interlaced ? ", IFLI" : ", FLI"));
            auto fast = std::make_unique<CPictureBuffer>(),
                 slow = std::make_unique<CPictureBuffer>();
            CopyState(*c.picture, *fast);
            for (std::int32_t* acc : {fast->m_errB, fast->m_errG, fast->m_errR})
                for (int p = 0; p < 64000; ++p)
                    acc[p] = c.carried ? int(rng() % (2u * c.carried + 1)) - c.carried : 0;
            // The slow buffer starts with the same pixels and the same accumulators as the fast
            // one.
            CopyState(*fast, *slow);
            for (int pass = 0; pass < 3; ++pass) {
                SCOPED_TRACE(pass);
                // Optimising alternates from pass to pass; only the accumulators are compared
                // here, so the mapping's error must not depend on it.
                fast->Convert(interlaced ? ModeFliInterlaced : ModeFli, true, false, pass % 2 == 0);
                ReferenceFliMapping(*slow, interlaced);
                ASSERT_EQ(std::memcmp(fast->m_errB, slow->m_errB, 256000), 0);
                ASSERT_EQ(std::memcmp(fast->m_errG, slow->m_errG, 256000), 0);
                ASSERT_EQ(std::memcmp(fast->m_errR, slow->m_errR, 256000), 0);
                // The transcription does not repaint, so the slow buffer takes the fast buffer's
                // repainted pixels; the next pass then maps the same picture in both.
                std::memcpy(slow->m_pBits, fast->m_pBits, 256000);
            }
        }
}

// The rest of both FLI conversions transcribed step by step, with sixteen
// vote counters cleared for every vote, from the colour numbers of the
// mapping to the packed blocks and the repainted picture.
void ReferenceFliAnalysis(CPictureBuffer& pb, bool interlaced, bool optimise) {
    const int fields = interlaced ? 2 : 1;
    // Same buffer order as the mapping: the bottom row comes first.
    auto pos = [](int x, int y) { return (199 - y) * 320 + x; };
    // The colour number of unit j (0-3) of cell column C on line y, in the given field.
    auto unit = [&](int field, int C, int y, int j) -> int {
        return pb.m_index[pos(8 * C + 2 * j + field, y)];
    };
    // The distinct colour numbers in the order first seen, skipping `exclude`; -1 skips none.
    auto colours = [&](int field, int C, int y, int exclude) {
        std::vector<int> found;
        for (int j = 0; j < 4; ++j) {
            const int u = unit(field, C, y, j);
            if (u != exclude && std::find(found.begin(), found.end(), u) == found.end())
                found.push_back(u);
        }
        return found;
    };
    // A strict comparison gives ties to the lowest colour number, and all-zero votes give 0.
    auto mostVoted = [](const int votes[16]) {
        int best = 0;
        for (int n = 0; n < 16; ++n)
            if (votes[n] > votes[best]) best = n;
        return best;
    };
    // Background votes count columns 3-39 only. A line with three distinct colours gives each
    // colour 1 vote, a line with four gives each 2, and lines with one or two colours give
    // nothing.
    int votes[16] = {};
    for (int field = 0; field < fields; ++field)
        for (int y = 0; y < 200; ++y)
            for (int C = 3; C < 40; ++C) {
                const auto found = colours(field, C, y, -1);
                if (found.size() >= 3)
                    for (int n : found) votes[n] += found.size() == 4 ? 2 : 1;
            }
    const int background = optimise ? mostVoted(votes) : ColourNumberOf(pb.m_clrD020);
    pb.m_fliBackground = std::uint8_t(background);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (x < 24 || y >= 196) pb.m_index[pos(x, y)] = std::uint8_t(background);
    // Stores, per field and cell line, how many distinct colours other than the background the
    // line holds, for columns 3-39 at index C - 3.
    for (int field = 0; field < fields; ++field)
        for (int y = 0; y < 200; ++y)
            for (int C = 3; C < 40; ++C)
                pb.m_distinct[field][y][C - 3] =
                    std::uint8_t(colours(field, C, y, background).size());
    // Each 8x8 cell's colour comes from the lines of both fields that hold at least three
    // non-background colours, one vote per colour per line; with no such line the cell colour is
    // 0.
    for (int R = 0; R < 25; ++R)
        for (int C = 3; C < 40; ++C) {
            std::fill(votes, votes + 16, 0);
            for (int L = 0; L < 8; ++L)
                for (int field = 0; field < fields; ++field) {
                    const auto found = colours(field, C, 8 * R + L, background);
                    if (found.size() >= 3)
                        for (int n : found) ++votes[n];
                }
            pb.m_cellColour[R][C] = std::uint8_t(mostVoted(votes));
        }
    for (int field = 0; field < fields; ++field)
        for (int y = 0; y < 200; ++y) {
            const int R = y / 8, L = y % 8;
            for (int C = 0; C < 40; ++C) {
                // Columns 0-2 keep bits, c10 and c01 at zero, so their bitmap and screen bytes are
                // 0.
                int c10 = 0, c01 = 0, bits = 0;
                const int cell = pb.m_cellColour[R][C];
                if (C >= 3) {
                    std::fill(votes, votes + 16, 0);
                    for (int j = 0; j < 4; ++j)
                        if (unit(field, C, y, j) != background && unit(field, C, y, j) != cell)
                            ++votes[unit(field, C, y, j)];
                    // c10 is the most frequent unit colour that is neither the background nor the
                    // cell colour, or 0 when there is none.
                    c10 = mostVoted(votes);
                    std::fill(votes, votes + 16, 0);
                    for (int j = 0; j < 4; ++j) {
                        const int u = unit(field, C, y, j);
                        if (u != background && u != cell && u != c10) ++votes[u];
                    }
                    // c01 is the most frequent of what is left after c10 is also taken out, or 0
                    // when there is none.
                    c01 = mostVoted(votes);
                    pb.m_lineColour10[y][C] = std::uint8_t(c10);
                    pb.m_lineColour01[y][C] = std::uint8_t(c01);
                    // A unit whose colour is none of the four candidates becomes the candidate
                    // nearest in squared RGB distance. On equal distance the earliest candidate
                    // wins, in the order background, cell, c10, c01. The repainted number is
                    // written back to both pixels in plain FLI.
                    const int candidates[4] = {background, cell, c10, c01};
                    for (int j = 0; j < 4; ++j) {
                        int u = unit(field, C, y, j);
                        if (std::find(candidates, candidates + 4, u) == candidates + 4) {
                            const COLORVALUE a = C64Palette[u];
                            long best = -1;
                            for (int k : candidates) {
                                const COLORVALUE b = C64Palette[k];
                                const long dr = RedOf(a) - RedOf(b), dg = GreenOf(a) - GreenOf(b),
                                           db = BlueOf(a) - BlueOf(b);
                                const long d = dr * dr + dg * dg + db * db;
                                if (best < 0 || d < best) best = d, u = k;
                            }
                            const int x = 8 * C + 2 * j + field;
                            pb.m_index[pos(x, y)] = std::uint8_t(u);
                            if (!interlaced) pb.m_index[pos(x + 1, y)] = std::uint8_t(u);
                        }
                        // The order of the tests settles overlaps: a unit that is the background
                        // packs as 00 even if the cell colour equals it, then the cell colour as
                        // 11, then c01 as 01, and the rest as 10.
                        const int pair = u == background ? 0 : u == cell ? 3 : u == c01 ? 1 : 2;
                        // Unit 0 ends in bits 7-6: units %11 %10 %10 %10 give 0xEA.
                        bits = bits << 2 | pair;
                    }
                }
                pb.m_fliBitmap[field][(R * 40 + C) * 8 + L] = std::uint8_t(bits);
                // High nibble c01, low nibble c10, matching DecodeFli, where pair 1 reads the high
                // nibble.
                pb.m_fliScreen[field][L][R * 40 + C] = std::uint8_t(16 * (c01 % 16) + c10 % 16);
                // One colour RAM byte per cell; in interlaced FLI both fields write the same
                // value.
                pb.m_fliColour[R * 40 + C] = std::uint8_t(cell);
            }
        }
    // The repaint writes blue, green and red from m_index and leaves the fourth byte of each pixel
    // as it was.
    for (int p = 0; p < 64000; ++p) {
        const COLORVALUE c = C64Palette[pb.m_index[p]];
        pb.m_pBits[p * 4] = std::uint8_t(BlueOf(c));
        pb.m_pBits[p * 4 + 1] = std::uint8_t(GreenOf(c));
        pb.m_pBits[p * 4 + 2] = std::uint8_t(RedOf(c));
    }
}

// The whole conversion against the transcription, on pictures that make the
// votes work: a photograph, noise, and cell lines drawn from a few palette
// colours (many lines with three or four colours, many tied votes). Each
// case runs a sequence of conversions on one picture buffer, so carried
// error, a plain FLI conversion after an interlaced one and both settings of
// the border option come in.
TEST(Glint64Fli, ConversionEqualsTheTranscription) {
    auto photo = PhotoPicture();
    std::mt19937 rng(5);
    auto noise = MakePicture([&](int, int) {
        return Rgb{int(rng() % 256), int(rng() % 256), int(rng() % 256)};
    });
    // At every cell boundary on every third line, and at x = 0, five new colour numbers are drawn;
    // each pixel takes one of them at random, so cell lines hold few colours and votes often tie.
    int few[5];
    auto fewColours = MakePicture([&](int x, int y) {
        if (x % 8 == 0 && (y % 3 == 0 || x == 0))
            for (int& n : few) n = int(rng() % 16);
        const COLORVALUE c = C64Palette[few[rng() % 5]];
        return Rgb{RedOf(c), GreenOf(c), BlueOf(c)};
    });
    struct Step {
        C64Mode mode;
        bool dither, optimise;
    };
    const std::vector<Step> sequence = {
        {ModeFliInterlaced, false, true}, {ModeFli, false, false},
        {ModeFliInterlaced, true, false}, {ModeFli, true, true},
        {ModeFli, true, false},           {ModeFliInterlaced, true, true},
    };
    for (const CPictureBuffer* source : {photo.get(), noise.get(), fewColours.get()}) {
        auto fast = std::make_unique<CPictureBuffer>(), slow = std::make_unique<CPictureBuffer>();
        CopyState(*source, *fast);
        CopyState(*source, *slow);
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            const Step& step = sequence[i];
            const bool interlaced = step.mode == ModeFliInterlaced;
            SCOPED_TRACE(::testing::Message() << (source == photo.get()   ? "photo"
                                                  : source == noise.get() ? "noise"
                                                                          : "few colours")
                                              << ", conversion " << i);
            // A new border colour for each conversion changes the background whenever optimising
            // is off.
            const int border = int(rng() % 16);
            fast->m_clrD020 = slow->m_clrD020 = C64Palette[border];
            // Both buffers get the source pixels back, because the previous conversion repainted
            // them; the accumulators carry over.
            std::memcpy(slow->m_pBits, source->m_pBits, 256000);
            std::memcpy(fast->m_pBits, source->m_pBits, 256000);
            fast->Convert(step.mode, step.dither, false, step.optimise);
            if (step.dither) {
                ReferenceFliMapping(*slow, interlaced);
            } else {
                // The undithered mapping skips the left 24 columns, since the analysis paints them
                // with the background anyway.
                for (int p = 0; p < 64000; p += interlaced ? 1 : 2) {
                    if (p % 320 < 24) continue;
                    const std::uint8_t* px = slow->m_pBits + p * 4;
                    const int n = interlaced
                                      ? NearestColour(px[2], px[1], px[0])
                                      : NearestColour((px[2] + px[6]) / 2, (px[1] + px[5]) / 2,
                                                      (px[0] + px[4]) / 2);
                    slow->m_index[p] = std::uint8_t(n);
                    if (!interlaced) slow->m_index[p + 1] = std::uint8_t(n);
                }
            }
            ReferenceFliAnalysis(*slow, interlaced, step.optimise);
            ASSERT_EQ(fast->m_fliBackground, slow->m_fliBackground);
            ASSERT_EQ(std::memcmp(fast->m_pBits, slow->m_pBits, 256000), 0);
            ASSERT_EQ(std::memcmp(fast->m_index, slow->m_index, sizeof fast->m_index), 0);
            ASSERT_EQ(std::memcmp(fast->m_fliBitmap, slow->m_fliBitmap, sizeof fast->m_fliBitmap),
                      0);
            ASSERT_EQ(std::memcmp(fast->m_fliScreen, slow->m_fliScreen, sizeof fast->m_fliScreen),
                      0);
            ASSERT_EQ(std::memcmp(fast->m_fliColour, slow->m_fliColour, sizeof fast->m_fliColour),
                      0);
            ASSERT_EQ(
                std::memcmp(fast->m_cellColour, slow->m_cellColour, sizeof fast->m_cellColour), 0);
            ASSERT_EQ(std::memcmp(fast->m_lineColour10, slow->m_lineColour10,
                                  sizeof fast->m_lineColour10),
                      0);
            ASSERT_EQ(std::memcmp(fast->m_lineColour01, slow->m_lineColour01,
                                  sizeof fast->m_lineColour01),
                      0);
            // Plain FLI fills only field 0 of m_distinct, so only that part is compared.
            ASSERT_EQ(
                std::memcmp(fast->m_distinct, slow->m_distinct,
                            interlaced ? sizeof fast->m_distinct : sizeof fast->m_distinct[0]),
                0);
            ASSERT_EQ(std::memcmp(fast->m_errB, slow->m_errB, 256000), 0);
            ASSERT_EQ(std::memcmp(fast->m_errG, slow->m_errG, 256000), 0);
            ASSERT_EQ(std::memcmp(fast->m_errR, slow->m_errR, 256000), 0);
        }
    }
}

TEST(Glint64Fli, UniformLightBlue) {
    for (bool optimise : {true, false}) {
        SCOPED_TRACE(optimise);
        // Every pixel is palette colour 14, with the border set to 14 too.
        auto pb = PaletteColourPicture(14);
        pb->m_clrD020 = C64Palette[14];
        pb->Convert(ModeFli, false, false, optimise);
        // With optimising, no line has three colours, so no votes are cast and the background is
        // 0. Without it, the border gives 14.
        EXPECT_EQ(pb->m_fliBackground, optimise ? 0 : 14);
        for (int R = 0; R < 25; ++R)
            for (int C = 0; C < 40; ++C) {
                EXPECT_EQ(pb->m_fliColour[R * 40 + C], 0);
                for (int L = 0; L < 8; ++L) {
                    // With background 0, each picture unit is c10 (%10 four times, 0xAA) and the
                    // screen byte's low nibble is 14. With background 14, every unit packs as 00
                    // and c10 has no votes, so both bytes are 0.
                    const bool picture = optimise && C >= 3 && 8 * R + L < 196;
                    ASSERT_EQ(pb->m_fliBitmap[0][(R * 40 + C) * 8 + L], picture ? 0xAA : 0)
                        << C << "," << R;
                    ASSERT_EQ(pb->m_fliScreen[0][L][R * 40 + C], picture ? 14 : 0);
                    if (picture) {
                        ASSERT_EQ(pb->m_lineColour10[8 * R + L][C], 14);
                    }
                }
            }
    }
}

TEST(Glint64Fli, BlackUnitInACellWithoutVotesPacksAsCellColour) {
    // Light blue everywhere, one black unit; the background is blue (6) from
    // the border setting. No line of the cell has three colours, so the cell
    // colour is 0, and the black unit is the cell colour (%11).
    auto pb = MakePicture([](int x, int y) {
        return (x == 48 || x == 49) && y == 40 ? Rgb{0, 0, 0} : Rgb{95, 83, 254};
    });
    pb->m_clrD020 = C64Palette[6];
    pb->Convert(ModeFli, false, false, false);
    EXPECT_EQ(pb->m_fliColour[5 * 40 + 6], 0);
    EXPECT_EQ(pb->m_fliBitmap[0][(5 * 40 + 6) * 8 + 0], 0xEA);  // %11 %10 %10 %10
    EXPECT_EQ(PixelColourNumber(*pb, 49, 40), 0);
}

TEST(Glint64Fli, LeftColumnsAreMatchedOnlyWhenDithering) {
    // The left 24 columns differ; only dithering carries that difference into
    // the picture area.
    auto grey = [](int left) {
        return MakePicture([=](int x, int) {
            return x < 24 ? Rgb{left, left, left} : Rgb{90, 90, 90};
        });
    };
    for (bool dither : {false, true}) {
        // Without dithering the left columns are skipped and then painted with the background, so
        // both pictures convert identically. With dithering, their error reaches column 24 and
        // beyond.
        auto a = grey(30), b = grey(200);  // neither is a palette colour
        a->Convert(ModeFli, dither, false, true);
        b->Convert(ModeFli, dither, false, true);
        const bool same = std::memcmp(a->m_pBits, b->m_pBits, 256000) == 0;
        EXPECT_EQ(same, !dither) << "dither " << dither;
    }
}

TEST(Glint64Fli, PlainFliLeavesFieldOneAlone) {
    auto pb = PhotoPicture();
    // Markers in field 1; a plain FLI conversion must leave all 8000 bytes of each untouched.
    std::memset(pb->m_fliBitmap[1], 0x5A, 8000);
    std::memset(pb->m_fliScreen[1], 0x33, 8000);
    pb->Convert(ModeFli, true, false, true);
    for (int i = 0; i < 8000; ++i) {
        ASSERT_EQ(pb->m_fliBitmap[1][i], 0x5A);
        // Field 1's screen is indexed by line, then cell: 8 lines of 1000 bytes each.
        ASSERT_EQ(pb->m_fliScreen[1][i / 1000][i % 1000], 0x33);
    }
}

TEST(Glint64InterlacedFli, EvenBlueOddBlack) {
    // Each line of field 0 holds only colour 14 and each line of field 1 only black, so no line
    // votes and the optimised background is 0.
    auto pb = MakePicture([](int x, int) { return x % 2 ? Rgb{0, 0, 0} : Rgb{95, 83, 254}; });
    pb->Convert(ModeFliInterlaced, false, false, true);
    EXPECT_EQ(pb->m_fliBackground, 0);
    for (int R = 0; R < 25; ++R)
        for (int C = 3; C < 40; ++C)
            for (int L = 0; L < 8; ++L) {
                const bool picture = 8 * R + L < 196;
                // Field 0's units all become c10 (0xAA, screen 14); field 1's black units are the
                // background and pack as 0.
                ASSERT_EQ(pb->m_fliBitmap[0][(R * 40 + C) * 8 + L], picture ? 0xAA : 0);
                ASSERT_EQ(pb->m_fliScreen[0][L][R * 40 + C], picture ? 14 : 0);
                ASSERT_EQ(pb->m_fliBitmap[1][(R * 40 + C) * 8 + L], 0);
            }
}

TEST(Glint64InterlacedFli, DitheredPixelKeepsItsColumn) {
    auto pb = MakePicture([](int x, int y) {
        return x == 101 && y == 50 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    });
    // Interlaced dithering steps one pixel at a time, so error from the white pixel at odd column
    // 101 stays in field 1 and no neighbour turns white (colour 1).
    pb->Convert(ModeFliInterlaced, true, false, true);
    for (int x = 96; x < 108; ++x) EXPECT_EQ(PixelColourNumber(*pb, x, 50), x == 101 ? 1 : 0) << x;
}

TEST(Glint64InterlacedFli, LastColumnGetsErrorOnlyFromBelow) {
    // Only column 318 carries error (grey 100 is no palette colour); the
    // rest is black. Column 318 passes nothing right or up-right, so column
    // 319 never receives any error and stays black.
    auto pb = MakePicture([](int x, int) { return x == 318 ? Rgb{100, 100, 100} : Rgb{0, 0, 0}; });
    pb->Convert(ModeFliInterlaced, true, false, true);
    for (int y = 0; y < 200; ++y) {
        const int p = (199 - y) * 320 + 319;
        ASSERT_EQ(pb->m_errB[p] | pb->m_errG[p] | pb->m_errR[p], 0) << y;
    }
    EXPECT_NE(pb->m_errB[(199 - 100) * 320 + 317], 0);  // the up-left share does arrive
}

TEST(Glint64InterlacedFli, ColourRamVotesOverBothFields) {
    struct Case {
        int field1[3];
        int expect;
    } cases[] = {
        {{7, 2, 8}, 2},  // 2 has a vote from each field
        {{7, 8, 9}, 2},  // six colours with one vote each: the lowest
    };
    for (const auto& c : cases) {
        const int field0[3] = {5, 6, 2};
        auto pb = MakePicture([&](int x, int y) {
            if (y != 24 || x < 80 || x > 85) return Rgb{0, 0, 0};
            const int unit = (x - 80) / 2;
            const int n = x % 2 ? c.field1[unit] : field0[unit];
            return Rgb{RedOf(C64Palette[n]), GreenOf(C64Palette[n]), BlueOf(C64Palette[n])};
        });
        pb->Convert(ModeFliInterlaced, false, false, true);
        EXPECT_EQ(pb->m_fliBackground, 0);
        // y = 24 is row 3 and x = 80-85 is column 10.
        EXPECT_EQ(pb->m_fliColour[3 * 40 + 10], c.expect);
    }
}

TEST(Glint64InterlacedFli, FieldsDoNotShareLineColours) {
    // Same even columns; the odd columns differ but hold one colour per line,
    // so they give no background or cell votes. Field 0 must pack the same.
    auto photo = PhotoPicture();
    auto make = [&](int odd) {
        return MakePicture([&](int x, int y) {
            if (x % 2 == 0) return PixelRgb(*photo, x, y);
            return Rgb{RedOf(C64Palette[odd]), GreenOf(C64Palette[odd]), BlueOf(C64Palette[odd])};
        });
    };
    auto a = make(3), b = make(4);
    a->Convert(ModeFliInterlaced, false, false, true);
    b->Convert(ModeFliInterlaced, false, false, true);
    // Field 0 must pack identically whatever field 1 holds, while field 1's screens differ because
    // their line colour is 3 in one picture and 4 in the other.
    EXPECT_EQ(std::memcmp(a->m_fliBitmap[0], b->m_fliBitmap[0], 8000), 0);
    EXPECT_EQ(std::memcmp(a->m_fliScreen[0], b->m_fliScreen[0], 8000), 0);
    EXPECT_NE(std::memcmp(a->m_fliScreen[1], b->m_fliScreen[1], 8000), 0);
}

}  // namespace
