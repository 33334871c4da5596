#include "kelp/player/clip_program.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "kelp/engine/delta_coding.h"
#include "kelp/engine/stores.h"
#include "kelp/player/player_program.h"

namespace kelp::player {

namespace {

// PAL frames per second the fps counts in.
constexpr double kPalRate = 50.0;

// Colours of each mode: what the player writes to $D016, $D021-$D023 and
// colour RAM, so that the raw codebook's bit pairs show their levels.
struct ModeColours {
    std::uint8_t control2;
    std::uint8_t background0;
    std::uint8_t background1;
    std::uint8_t background2;
    std::uint8_t cell;
};

ModeColours mode_colours(OutputMode mode, const GreySet& g) {
    constexpr std::uint8_t kMulticolourCell = 0x08;  // colour RAM bit 3: multicolour cell
    const auto colour = [](int grey) { return std::uint8_t(grey_colour(grey)); };
    if (mode == OutputMode::Hires)
        // Hires text: a clear bit shows $D021 (the darker grey), a set bit
        // the colour RAM colour (the brighter one).
        return {0xC8, colour(g.grey[0]), 0, 0, colour(g.grey[1])};
    // Multicolour text: each register gets the grey whose bit pair shows it
    // (%00 = $D021, %01 = $D022, %10 = $D023, %11 = colour RAM), as the raw
    // codebook codes them.
    std::uint8_t pair[4] = {};
    for (int i = 0; i < 4; ++i)
        pair[grey_code(g.grey[std::size_t(i)], g)] = colour(g.grey[std::size_t(i)]);
    return {0xD8, pair[0], pair[1], pair[2], std::uint8_t(kMulticolourCell | pair[3])};
}

using Stream = std::vector<std::uint8_t>;

// Unchanged cells between two changed ones, up to this many, are coded as
// they are: a new record costs the player far more time than copying a few
// more values, and its two header bytes about as much room as two values.
constexpr int kBridgedGap = 2;

// XY Delta stream of `frame` against `reference` (every cell when null).
Stream encode_against(const std::uint8_t* frame, const std::uint8_t* reference) {
    std::array<std::int32_t, kBlocks> delta;
    for (int b = 0; b < kBlocks; ++b)
        delta[b] = reference != nullptr && reference[b] == frame[b] ? kUnchangedMarker : frame[b];
    int last_changed = -1;
    for (int b = 0; b < kBlocks; ++b) {
        if (delta[b] == kUnchangedMarker) continue;
        const int gap = b - last_changed - 1;
        if (last_changed >= 0 && gap > 0 && gap <= kBridgedGap)
            for (int g = last_changed + 1; g < b; ++g) delta[g] = frame[g];
        last_changed = b;
    }
    Stream out(kMaxEncodedFrame);
    out.resize(static_cast<std::size_t>(
        encode_frame(DeltaMethod::XyDelta, delta.data(), frame, out.data())));
    return out;
}

void put_word(std::vector<std::uint8_t>& prg, std::uint16_t address, std::uint16_t value) {
    const std::size_t at = address - kLoadAddress + 2;
    prg[at] = static_cast<std::uint8_t>(value & 0xFF);
    prg[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put_byte(std::vector<std::uint8_t>& prg, std::uint16_t address, std::uint8_t value) {
    prg[address - kLoadAddress + 2] = value;
}

}  // namespace

int frame_period(double fps) { return static_cast<int>(std::lround(kPalRate * 256.0 / fps)); }

int level_colour(int level) { return grey_colour(level); }

ClipProgram build_clip_program(std::span<const std::uint8_t> codebook,
                               std::span<const std::uint8_t* const> index_maps,
                               const ClipOptions& options) {
    ClipProgram r;
    const int m = static_cast<int>(index_maps.size());
    r.frames_given = m;
    const std::size_t codebook_size = options.mode == OutputMode::Interlaced ? 4096 : 2048;
    if (codebook.size() != codebook_size) {
        r.error =
            "the codebook has " + std::to_string(codebook.size()) + " bytes; the " +
            (options.mode == OutputMode::Interlaced ? "interlaced" : "hires and multicolour") +
            " player needs " + std::to_string(codebook_size);
        return r;
    }
    if (m == 0) {
        r.error = "the clip has no frames";
        return r;
    }
    if (!(options.fps >= kMinFps && options.fps <= kMaxFps)) {
        r.error = "the playback speed must be from 1 to 50 frames per second";
        return r;
    }
    r.period = frame_period(options.fps);

    const auto player = player_prg();
    const std::uint32_t codebook_at = kLoadAddress + static_cast<std::uint32_t>(player.size()) - 2;
    const std::uint32_t streams_at = codebook_at + static_cast<std::uint32_t>(codebook_size);
    r.room = static_cast<int>(kMemoryEnd - streams_at);

    // Streams that do not depend on the clip length, then the two that close
    // the loop for each length K: frame 0 against frame K - 2 and frame 1
    // against frame K - 1 (both modulo K).
    const auto frame = [&](int k) { return index_maps[static_cast<std::size_t>(k)]; };
    const Stream key = encode_against(frame(0), nullptr);
    const Stream intro = m >= 2 ? encode_against(frame(1), frame(0)) : Stream{};
    std::vector<Stream> middle(static_cast<std::size_t>(m));  // k >= 2: against k - 2
    for (int k = 2; k < m; ++k) middle[k] = encode_against(frame(k), frame(k - 2));
    const auto closing = [&](int k, int length) {
        return encode_against(frame(k), frame(((k - 2) % length + length) % length));
    };

    long long fixed = static_cast<long long>(key.size());
    r.frames_fit = 0;
    long long fit_bytes = 0;
    for (int length = 1; length <= m; ++length) {
        if (length == 2) fixed += static_cast<long long>(intro.size());
        if (length >= 3) fixed += static_cast<long long>(middle[length - 1].size());
        long long total = fixed + static_cast<long long>(closing(0, length).size());
        if (length >= 2) total += static_cast<long long>(closing(1, length).size());
        if (total <= r.room) {
            r.frames_fit = length;
            fit_bytes = total;
        }
    }

    int frames = m;
    if (r.frames_fit < m) {
        if (!options.fit || r.frames_fit == 0) {
            long long all = fixed + static_cast<long long>(closing(0, m).size()) +
                            (m >= 2 ? static_cast<long long>(closing(1, m).size()) : 0);
            r.stream_bytes = static_cast<int>(all);
            r.error = "the clip does not fit: its streams need " + std::to_string(all) +
                      " bytes, " + std::to_string(r.room) + " fit beside the player; the first " +
                      std::to_string(r.frames_fit) + " of " + std::to_string(m) + " frames fit";
            return r;
        }
        frames = r.frames_fit;
    }
    r.frames = frames;
    r.stream_bytes = static_cast<int>(fit_bytes);

    // The loop, in the order the player walks through it after the intro:
    // frames 2 .. M - 1, then 0 and 1, then 2 again.
    std::vector<Stream> loop;
    for (int k = 2; k < frames; ++k) loop.push_back(middle[k]);
    loop.push_back(closing(0, frames));
    if (frames >= 2) loop.push_back(closing(1, frames));

    std::vector<std::uint8_t> prg(player.begin(), player.end());
    prg.insert(prg.end(), codebook.begin(), codebook.end());
    const auto here = [&] { return static_cast<std::uint16_t>(kLoadAddress + prg.size() - 2); };
    r.layout.codebook = static_cast<std::uint16_t>(codebook_at);
    r.layout.key = here();
    prg.insert(prg.end(), key.begin(), key.end());
    r.layout.first = here();
    if (frames >= 2) prg.insert(prg.end(), intro.begin(), intro.end());
    r.layout.loop = here();
    for (const Stream& s : loop) prg.insert(prg.end(), s.begin(), s.end());
    r.layout.end = here();
    if (frames < 2) r.layout.first = r.layout.loop;

    const ModeColours colours =
        mode_colours(options.mode, options.greys.value_or(classic_greys(options.mode)));
    put_byte(prg, kParamFlags, options.mode == OutputMode::Interlaced ? kFlagInterlace : 0);
    put_byte(prg, kParamControl2, colours.control2);
    put_byte(prg, kParamBorder, 0);
    put_byte(prg, kParamBackground0, colours.background0);
    put_byte(prg, kParamBackground1, colours.background1);
    put_byte(prg, kParamBackground2, colours.background2);
    put_byte(prg, kParamCellColour, colours.cell);
    put_word(prg, kParamPeriod, static_cast<std::uint16_t>(r.period));
    put_word(prg, kParamCodebook, r.layout.codebook);
    put_byte(prg, kParamCodebookPages, static_cast<std::uint8_t>(codebook_size / 256));
    put_word(prg, kParamKey, r.layout.key);
    put_word(prg, kParamFirst, r.layout.first);
    put_word(prg, kParamLoop, r.layout.loop);
    put_word(prg, kParamEnd, r.layout.end);
    r.prg = std::move(prg);
    r.ok = true;
    return r;
}

}  // namespace kelp::player
