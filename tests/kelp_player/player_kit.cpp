/*
 * Encodes test clips with the engine and plays clip programs on the test C64. encode_pan turns a
 * pan over a photograph into the codebook, tile maps and previews that build_clip_program and
 * expected_screen take. play starts a program as RUN would and reports each complete PAL frame
 * with the screen and character set that were in force while it was drawn. Along the way it times
 * each decode call.
 */
#include "tests/kelp_player/player_kit.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>

#include "common/picture_io.h"
#include "kelp/app/raw_output.h"
#include "kelp/engine/engine.h"
#include "kelp/player/clip_program.h"
#include "kelp/player/player_program.h"

namespace kelp::player::test {

// The pointers stay valid only while `maps` lives and is not resized.
std::vector<const std::uint8_t*> map_pointers(const std::vector<std::vector<std::uint8_t>>& maps) {
    std::vector<const std::uint8_t*> out;
    for (const auto& m : maps) out.push_back(m.data());
    return out;
}

std::vector<const std::uint8_t*> EncodedClip::maps() const { return map_pointers(index_maps); }

EncodedClip encode_pan(const std::string& picture, int frames, int x0, int y0, double dx, double dy,
                       OutputMode mode, int merge_iterations, Levels levels) {
    common::RgbImage image;
    std::string error;
    if (!common::read_picture(picture, image, &error)) throw std::runtime_error(error);

    auto engine = std::make_unique<Engine>();
    std::vector<std::uint8_t> grey(kFramePixels);
    for (int k = 0; k < frames; ++k) {
        // The offset is the whole part of k * dx, clamped so that the window stays on the picture.
        // For example, dx 1.5 at frame 3 gives x0 + 4. For a picture narrower than 320 pixels the
        // offset is 0.
        const int left = std::clamp(x0 + static_cast<int>(std::floor(k * dx)), 0,
                                    std::max(0, image.width - kFrameWidth));
        const int top = std::clamp(y0 + static_cast<int>(std::floor(k * dy)), 0,
                                   std::max(0, image.height - kFrameHeight));
        // Cleared each frame, so the part of a frame beyond a small picture is black rather than
        // left over from the frame before.
        std::fill(grey.begin(), grey.end(), 0);
        for (int y = 0; y < kFrameHeight && top + y < image.height; ++y)
            for (int x = 0; x < kFrameWidth && left + x < image.width; ++x) {
                const std::uint8_t* p = image.pixel(left + x, top + y);
                // Grey is the truncated mean of the three channels; (10, 20, 31) gives 20.
                grey[y * kFrameWidth + x] = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3);
            }
        engine->store_frame(k, grey.data());
    }

    EncoderSettings s;
    s.current_frame = 0;
    s.frames = frames;
    s.tolerance = 8;
    s.amount = 256;
    s.dither.mode = mode;
    s.dither.strength = mode == OutputMode::Multicolour && levels == Levels::Classic ? 2 : 0;
    s.levels = levels;
    // Each failing step throws, so a test stops with the step named instead of encoding from
    // partial state.
    if (!engine->render_frame(0, s) || !engine->select_threshold(s))
        throw std::runtime_error("the codebook selection did not run");
    if (merge_iterations > 0) {
        s.iterations = merge_iterations;
        if (!engine->centroid_merge(s)) throw std::runtime_error("the centroid merge did not run");
    }
    const auto reindexed = engine->reindex_c64(s);
    if (!reindexed) throw std::runtime_error("reindexing did not run");
    // Index maps and renders use the dither that reindexing returned, so previews match what the
    // program shows.
    s.dither = reindexed->dither;
    if (!engine->fill_frame_index_maps(s)) throw std::runtime_error("no frame index maps");

    EncodedClip clip;
    clip.mode = mode;
    clip.greys = engine->reindexed().greys;
    clip.codebook = build_raw_codebook(
        std::span<const std::int32_t, kCodebookValues>(engine->codebook().data(), kCodebookValues),
        codebook_mode(mode == OutputMode::Hires, mode == OutputMode::Interlaced), clip.greys);
    // Tile maps and previews are copied out, because the engine is destroyed on return.
    for (int i = 0; i < engine->delta_frames(); ++i) {
        const std::uint8_t* map = engine->frame_index_map(i);
        clip.index_maps.emplace_back(map, map + kBlocks);
        engine->render_frame(i, s);
        const GreyPicture& pic = engine->c64_picture();
        clip.previews.emplace_back(pic.pixels.get(), pic.pixels.get() + kFramePixels);
    }
    return clip;
}

std::vector<std::uint8_t> expected_screen(const EncodedClip& clip, int frame, bool charset_b) {
    // Pixel of each bit pair in the two interlaced character sets.
    static const int kHalfA[4] = {0, 3, 4, 7};
    static const int kHalfB[4] = {1, 2, 5, 6};
    const std::vector<std::uint8_t>& preview = clip.previews[static_cast<std::size_t>(frame)];
    // Picked through a pointer: GCC's bounds check misreads the index of a
    // conditional expression of two arrays.
    const int* half = charset_b ? kHalfB : kHalfA;
    std::vector<std::uint8_t> out(kFramePixels);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            int source = x;
            // In the interlaced mode each bit pair of a cell shows one pixel of its pair, picked
            // by the character set. At x = 13, pair 2 shows pixel 12 with set A and pixel 13 with
            // set B.
            if (clip.mode == OutputMode::Interlaced) source = (x & ~7) + half[(x & 7) >> 1];
            out[y * kFrameWidth + x] =
                static_cast<std::uint8_t>(level_colour(preview[y * kFrameWidth + source]));
        }
    return out;
}

Playback play(const std::vector<std::uint8_t>& prg, int pal_frames,
              const std::function<void(const PlayedFrame&, const c64::Frame&)>& check) {
    Playback pb;
    // The machine is kept in the result, so callers can inspect it after the run.
    pb.machine = std::make_unique<c64::Machine>();
    c64::Machine& m = *pb.machine;
    m.load_prg(prg);
    const auto sys = m.basic_sys_address();
    if (!sys) throw std::runtime_error("the program has no SYS line");
    m.start_sys(*sys);
    // The player counts as started once the VIC bank is $C000. It gets at most 20 million cycles
    // to get there.
    const auto up =
        m.run(20'000'000, [](const c64::Machine& mm) { return mm.vic_bank() == 0xC000; });
    if (up.reason != c64::Stop::Condition) throw std::runtime_error("the player did not start");

    const std::uint16_t decode_start = *player_label("decode_start");
    const std::uint16_t decode_end = *player_label("decode_end");
    std::uint64_t started = 0;
    bool decoding = false;
    // Each step times the decode routine from its start label to its end label, and stops the run
    // if the player jumps into visible KERNAL ROM.
    const auto step = [&] {
        const std::uint16_t pc = m.cpu().pc;
        if (pc == decode_start && !decoding) {
            decoding = true;
            started = m.cycles();
        } else if (pc == decode_end && decoding) {
            decoding = false;
            pb.decode_cycles.push_back(m.cycles() - started);
        }
        m.step();
        if (m.cpu().pc >= 0xE000 && m.kernal_visible())
            throw std::runtime_error("the player ran into the KERNAL");
    };

    // The frame the player started in was drawn partly before it.
    std::uint64_t frame = m.frame_number();
    while (m.frame_number() == frame) step();
    frame = m.frame_number();
    std::uint8_t memory = m.io_peek(0xD018);  // in force for the frame now being drawn
    // The upper four bits of $D018 pick the screen, so a change there is a flip to a new clip
    // frame.
    std::uint8_t screen = memory & 0xF0;
    int shown = 0;
    // `memory` is read when the previous frame completed, so it holds what was in force while this
    // frame was drawn.
    for (int done = 0; done < pal_frames; ++done) {
        while (m.frame_number() == frame) step();
        frame = m.frame_number();
        PlayedFrame pf;
        pf.number = m.last_frame().number;
        pf.flipped = (memory & 0xF0) != screen;
        if (pf.flipped) {
            ++shown;
            screen = memory & 0xF0;
            pb.flip_frames.push_back(pf.number);
        }
        pf.shown = shown;
        // Bits 1–3 of $D018 equal to %110 mean the second character set.
        pf.charset_b = (memory & 0x0E) == 0x0C;
        if (check) check(pf, m.last_frame());
        // Read now for the frame that is about to be drawn.
        memory = m.io_peek(0xD018);
    }
    return pb;
}

}  // namespace kelp::player::test
