// The packed stream byte for byte, and the decoder's handling of streams the
// packer never writes.
#include "tests/packer/test_support.h"
#include "tools/packer/pack_stream.h"
#include "tools/packer/unpack_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using packer_test::Bytes;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Vector {
    const char* name;
    Bytes data;
    Bytes stream;
};

void PrintTo(const Vector& c, std::ostream* os) { *os << c.name; }

class StreamVectors : public testing::TestWithParam<Vector> {};

// Packs the input and compares the result byte for byte, then unpacks the expected stream rather
// than the packer's own output, so the decoder is checked even when the packer is wrong.
TEST_P(StreamVectors, DefaultParseIsByteExactAndUnpacks) {
    const Vector& v = GetParam();
    std::vector<std::uint8_t> out;
    const std::size_t size = packer::pack_stream(v.data.data(), v.data.size(), out);
    EXPECT_EQ(out, v.stream);
    EXPECT_EQ(size, v.stream.size());
    std::vector<std::uint8_t> back;
    ASSERT_EQ(packer::unpack_stream(v.stream, back), packer::UnpackError::None);
    EXPECT_EQ(back, v.data);
}

// In Run300 the control byte 0xF8 marks items 3 to 7 as references, each an offset and a length
// with source = position − 256 + offset. At position 3, FD 03 copies 3 bytes from 3 − 256 + 253 =
// 0. Each later length doubles because it may not exceed the position, and the last pair, 40 6C at
// 192, copies the final 108 bytes.
INSTANTIATE_TEST_SUITE_P(
    Packer, StreamVectors,
    testing::Values(Vector{"Run300",
                           Bytes(300, 0x41),
                           {0xF8, 0x41, 0x41, 0x41, 0xFD, 0x03, 0xFA, 0x06, 0xF4, 0x0C, 0xE8, 0x18,
                            0xD0, 0x30, 0x03, 0xA0, 0x60, 0x40, 0x6C}},
                    // A match is never longer than the current position.
                    Vector{"AbcRepeats",
                           text("abcabcabcabcX"),
                           {0x18, 0x61, 0x62, 0x63, 0xFD, 0x03, 0xFA, 0x06, 0x58}},
                    Vector{"Empty", {}, {}}, Vector{"OneByte", {0x07}, {0x00, 0x07}},
                    Vector{"TwoBytes", {0x07, 0x08}, {0x00, 0x07, 0x08}},
                    Vector{"ThreeEqualBytes", {0x41, 0x41, 0x41}, {0x00, 0x41, 0x41, 0x41}},
                    // "ab" would be a 2-byte match: written as literals.
                    Vector{
                        "TwoByteMatchIsLiterals", text("abcab"), {0x00, 'a', 'b', 'c', 'a', 'b'}},
                    // At "aaab" the first candidate matches 3 bytes and the skip passes
                    // over the candidate one further on that would match all 4.
                    Vector{"SkipByMatchLength",
                           text("aaaabaaab"),
                           {0x20, 'a', 'a', 'a', 'a', 'b', 0xFB, 0x03, 'b'}},
                    // Nine items: the second group holds one item.
                    Vector{"SecondGroupPartial",
                           text("abcdefghi"),
                           {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00, 'i'}}),
    [](const testing::TestParamInfo<Vector>& info) { return info.param.name; });

// Records the references the decoder expands.
struct Recorder : packer::UnpackObserver {
    // Each entry is (absolute output index of the source, length), kept in decode order.
    std::vector<std::pair<std::size_t, unsigned>> refs;
    std::size_t literals = 0;
    void literal() override { ++literals; }
    void reference(std::size_t source, unsigned length) override {
        refs.emplace_back(source, length);
    }
};

TEST(PackerFormat, LongRunUsesMaximalReferencesAndContinues) {
    const Bytes data(1000, 0x55);
    std::vector<std::uint8_t> stream;
    packer::pack_stream(data.data(), data.size(), stream);
    // This overload takes a raw output pointer with no size, so the buffer is given the largest
    // size the format allows.
    std::vector<std::uint8_t> out(packer::kMaxUnpacked);
    Recorder rec;
    const auto r = packer::unpack_stream(stream.data(), stream.size(), out.data(), &rec);
    ASSERT_EQ(r.error, packer::UnpackError::None);
    ASSERT_EQ(r.size, data.size());
    unsigned longest = 0;
    // Every reference must be at least 3 bytes long. Once the run has doubled up to 192 bytes, the
    // 255-byte cap on length forces several maximal references to follow.
    for (auto [source, length] : rec.refs) {
        EXPECT_GE(length, 3u);
        longest = std::max(longest, length);
    }
    EXPECT_EQ(longest, 255u);
    EXPECT_GT(
        std::count_if(rec.refs.begin(), rec.refs.end(), [](auto r) { return r.second == 255; }), 1);
}

// Decodes the Run300 vector directly: 3 literals, then 7 references whose sources are all 0
// because each one reaches back to the start of the run.
TEST(PackerFormat, DecoderReportsReferencesOfTheRunVector) {
    const Bytes stream = {0xF8, 0x41, 0x41, 0x41, 0xFD, 0x03, 0xFA, 0x06, 0xF4, 0x0C,
                          0xE8, 0x18, 0xD0, 0x30, 0x03, 0xA0, 0x60, 0x40, 0x6C};
    std::vector<std::uint8_t> out(packer::kMaxUnpacked);
    Recorder rec;
    const auto r = packer::unpack_stream(stream.data(), stream.size(), out.data(), &rec);
    EXPECT_EQ(r.size, 300u);
    EXPECT_EQ(rec.literals, 3u);
    const std::vector<std::pair<std::size_t, unsigned>> expected = {
        {0, 3}, {0, 6}, {0, 12}, {0, 24}, {0, 48}, {0, 96}, {0, 108}};
    EXPECT_EQ(rec.refs, expected);
}

// A stream of `refs` maximal references behind one literal: 1 + 255 * refs bytes.
Bytes long_stream(std::size_t refs, std::size_t extra_literals) {
    // The control byte of each group of 8 items is reserved when its first item is added, and
    // item() later sets bit items % 8 in it for a reference.
    Bytes s;
    std::size_t items = 0;
    std::size_t control_at = 0;
    auto item = [&](bool ref) {
        if (items % 8 == 0) {
            control_at = s.size();
            s.push_back(0);
        }
        if (ref) s[control_at] |= std::uint8_t(1u << (items % 8));
        ++items;
    };
    item(false);
    s.push_back(0x11);
    for (std::size_t i = 0; i < refs; ++i) {
        item(true);
        // Offset 0xFF points one byte back and length 0xFF copies 255 bytes, so each reference
        // repeats the previous byte. With 257 references this gives 1 + 255 × 257 = 65536 bytes.
        s.push_back(0xFF);
        s.push_back(0xFF);
    }
    for (std::size_t i = 0; i < extra_literals; ++i) {
        item(false);
        s.push_back(0x22);
    }
    return s;
}

struct DecodeCase {
    const char* name;
    Bytes stream;
    packer::UnpackError error;
    std::size_t size;  // bytes unpacked (before the error)
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeCases : public testing::TestWithParam<DecodeCase> {};

// `out` starts empty, so its size afterwards is exactly what was unpacked before the error.
TEST_P(DecodeCases, DecoderStaysInsideItsBuffers) {
    const DecodeCase& c = GetParam();
    std::vector<std::uint8_t> out;
    EXPECT_EQ(packer::unpack_stream(c.stream, out), c.error);
    EXPECT_EQ(out.size(), c.size);
}

// In ReferenceToFirstByte, offset FF at position 1 gives source 1 − 256 + 255 = 0. In
// ReferenceOneBeforeStart, FE gives −1. In ReferenceBeforeStart, a reference as the very first
// item gives −256.
INSTANTIATE_TEST_SUITE_P(
    Packer, DecodeCases,
    testing::Values(
        DecodeCase{"EmptyStream", {}, packer::UnpackError::None, 0},
        DecodeCase{"ControlByteOnly", {0xFF}, packer::UnpackError::None, 0},
        // Unused control bits of the last group are never looked at.
        DecodeCase{"UnusedBitsIgnored", {0xFE, 0x41}, packer::UnpackError::None, 1},
        DecodeCase{
            "LengthZeroCopiesNothing", {0x02, 0x41, 0xFF, 0x00}, packer::UnpackError::None, 1},
        DecodeCase{"ReferenceToFirstByte", {0x02, 0x41, 0xFF, 0x05}, packer::UnpackError::None, 6},
        DecodeCase{"ReferenceBeforeStart",
                   {0x01, 0x00, 0x03},
                   packer::UnpackError::ReferenceBeforeStart,
                   0},
        DecodeCase{"ReferenceOneBeforeStart",
                   {0x02, 0x41, 0xFE, 0x03},
                   packer::UnpackError::ReferenceBeforeStart,
                   1},
        DecodeCase{
            "EndsInsideReference", {0x02, 0x41, 0xFF}, packer::UnpackError::TruncatedReference, 1},
        DecodeCase{"Exactly64K", long_stream(257, 0), packer::UnpackError::None, 65536},
        DecodeCase{"LiteralBeyond64K", long_stream(257, 1), packer::UnpackError::OutputTooLong,
                   65536},
        DecodeCase{"ReferenceBeyond64K", long_stream(258, 0), packer::UnpackError::OutputTooLong,
                   65536}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(PackerFormat, ProgressDotEveryEightGroups) {
    // 1000 distinct-enough bytes: 1000 literals = 125 groups = 15 dots.
    const Bytes data = packer_test::make_data(packer_test::DataKind::Random, 1000);
    std::vector<std::uint8_t> out;
    int dots = 0;
    // The progress callback is counted per completed block of 8 groups. 125 groups give 125 / 8 =
    // 15 dots by integer division.
    packer::pack_stream(data.data(), data.size(), out, packer::Parse::Default, [&] { ++dots; });
    std::vector<std::uint8_t> back;
    ASSERT_EQ(packer::unpack_stream(out, back), packer::UnpackError::None);
    std::size_t groups = 0;
    // Rebuilds the group count by walking the stream: each control byte opens a group, a set bit
    // costs 2 bytes and a clear bit 1. The walk stops at the end of the stream, so a partial last
    // group still counts.
    for (std::size_t i = 0, items = 0; i < out.size();) {
        const std::uint8_t control = out[i++];
        ++groups;
        for (int b = 0; b < 8 && i < out.size(); ++b, ++items) i += (control >> b & 1) ? 2 : 1;
    }
    EXPECT_EQ(dots, int(groups / 8));
}

// The search rules written out plainly, without the shortcuts of the real
// packer (jumping to the next candidate with the right first byte, stopping
// once no candidate can be longer). Both must give the same stream.
Bytes plain_greedy(const Bytes& d) {
    const std::size_t n = d.size();
    Bytes out;
    std::size_t p = 0;
    std::uint8_t control = 0;
    Bytes items;
    std::size_t k = 0;
    auto end_item = [&] {
        if (++k == 8) {
            out.push_back(control);
            out.insert(out.end(), items.begin(), items.end());
            control = 0;
            items.clear();
            k = 0;
        }
    };
    while (p < n) {
        std::size_t best = 0, offset = 0;
        // No search happens until 3 bytes have been written, because the length is capped at p and
        // a reference needs at least 3.
        if (p > 2) {
            // The offset byte stores c − p + 256, so candidates reach from p − 256 (offset 0) to p
            // − 1 (offset 255).
            const std::size_t w = p > 256 ? p - 256 : 0;
            // The length fits in one byte, may not exceed the bytes already written, and may not
            // run past the end of the data.
            const std::size_t m = std::min({std::size_t(255), p, n - p});
            for (std::size_t c = w; c < p;) {
                std::size_t len = 0;
                while (len < m && d[c + len] == d[p + len]) ++len;
                // The strict comparison keeps the earliest candidate among those of equal length,
                // which the packer's output must match.
                if (len > best) {
                    best = len;
                    offset = c - p + 256;
                }
                // After a match the search jumps past the matched bytes instead of trying the next
                // candidate, as the SkipByMatchLength vector shows.
                c += len > 0 ? len : 1;
            }
        }
        // Matches of 1 or 2 bytes become literals, since a reference costs 2 bytes itself.
        if (best >= 3) {
            control |= std::uint8_t(1u << k);
            items.push_back(std::uint8_t(offset));
            items.push_back(std::uint8_t(best));
            p += best;
        } else {
            items.push_back(d[p++]);
        }
        end_item();
    }
    // A final partial group is written with its unused control bits left at 0.
    if (k > 0) {
        out.push_back(control);
        out.insert(out.end(), items.begin(), items.end());
    }
    return out;
}

TEST(PackerFormat, ShortcutsKeepTheExactOutput) {
    // A fixed seed makes every round repeatable, and the scoped trace names the alphabet and size
    // of a failing round.
    std::mt19937 rng(42);
    for (int round = 0; round < 60; ++round) {
        // Small alphabets make many overlapping candidates of equal length.
        const unsigned alphabet = 1 + rng() % 6;
        const std::size_t size = rng() % 3000;
        Bytes data(size);
        for (auto& b : data) b = std::uint8_t('a' + rng() % alphabet);
        SCOPED_TRACE(testing::Message() << "alphabet " << alphabet << " size " << size);
        ASSERT_EQ(packer::pack_stream(data), plain_greedy(data));
    }
    for (auto kind : {packer_test::DataKind::Mixed, packer_test::DataKind::Code}) {
        const Bytes data = packer_test::make_data(kind, 20000, 3);
        EXPECT_EQ(packer::pack_stream(data), plain_greedy(data));
    }
}

}  // namespace
