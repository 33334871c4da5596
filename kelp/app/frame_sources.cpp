#include "kelp/app/frame_sources.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kelp/app/video_reader.h"
#include "kelp/app/working_picture.h"

namespace kelp {

namespace {

// Draws a picture over the engine's source picture and stores the result.
void store_over_source(Engine& engine, int slot, const common::RgbImage& picture) {
    GreyPicture& source = engine.source_picture();
    {
        std::lock_guard lock(engine.picture_mutex());
        draw_grey_at_origin(source.pixels.get(), source.width, source.height, picture);
    }
    engine.store_frame(slot, source.pixels.get());
}

LoadResult failed(std::string why) {
    LoadResult r;
    r.error = std::move(why);
    return r;
}

}  // namespace

LoadResult load_video(Engine& engine, const std::string& path, int c, int n,
                      const Reporter& rep) {
    if (c < 0 || c >= kSlots) return failed("frame slot " + std::to_string(c) + " is outside the store");
    VideoReader reader;
    std::string error;
    if (!reader.open(path, &error)) return failed(error);

    LoadResult result;
    const std::int64_t length = reader.frame_count();
    const int limit = int(std::min<std::int64_t>({length, std::max(n, 0), kSlots - c}));
    result.requested = limit;
    rep.say("Loading " + path + " from " + std::to_string(c) + " to " + std::to_string(c + limit - 1));

    // Each frame number of the window is tried once: a frame the decoder
    // cannot deliver is skipped and does not take a slot.
    common::RgbImage frame;
    for (int k = 0; k < limit; ++k) {
        const auto next = reader.next_frame(frame, kFrameWidth, kFrameHeight);
        if (next == VideoReader::Next::End) break;
        if (next == VideoReader::Next::Skipped) continue;
        store_over_source(engine, c + result.stored, frame);
        ++result.stored;
        rep.progress(limit > 0 ? (255 * (k + 1) + limit / 2) / limit : 0);
    }
    rep.progress(0);
    if (result.stored == 0 && limit > 0) {
        // Not one frame could be decoded: a failure, not a load.
        result.error = path + ": no frame could be decoded";
        return result;
    }
    rep.say("Loaded " + path + " from " + std::to_string(c + 1) + " To " + std::to_string(c + limit));
    result.ok = true;
    return result;
}

LoadResult load_bitmap(Engine& engine, const std::string& path, int c, const Reporter& rep) {
    if (c < 0 || c >= kSlots) return failed("frame slot " + std::to_string(c) + " is outside the store");
    common::RgbImage picture;
    std::string error;
    if (!common::read_picture(path, picture, &error)) return failed(error);
    store_over_source(engine, c, picture);
    rep.say("Loaded " + path + " to frame " + std::to_string(c));
    LoadResult r;
    r.ok = true;
    r.requested = r.stored = 1;
    return r;
}

LoadResult load_codebook(Engine& engine, const std::string& path, const Reporter& rep) {
    common::RgbImage picture;
    std::string error;
    if (!common::read_picture(path, picture, &error)) return failed(error);
    // The codebook picture shows the working codebook; the new picture is
    // drawn over it, so a small picture keeps the rest of the old codebook.
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(kCodebookValues));
    {
        std::lock_guard lock(engine.picture_mutex());
        std::memcpy(grey.data(), engine.codebook_picture().pixels.get(), grey.size());
    }
    draw_grey_at_origin(grey.data(), kCodebookSide, kCodebookSide, picture);
    engine.store_codebook(grey.data());
    rep.say("Loaded " + path + " codebook");
    LoadResult r;
    r.ok = true;
    r.stored = 1;
    return r;
}

}  // namespace kelp
