/*
 * Implements the video, single-picture and codebook loaders as body functions shared by the
 * blocking load_* entry points and the start_load_* job wrappers. The blocking forms refuse while
 * the engine is busy and give the body a local JobState. The job forms capture slot and count from
 * the settings when started and pass the job's own state, so progress and stop requests reach the
 * body. Each body takes a snapshot of the engine's source or codebook picture, draws the new
 * picture over its top-left corner and stores the result. Every outcome, failed or not, starts as
 * a LoadResult from failed().
 */
#include "kelp/app/frame_sources.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "kelp/app/video_reader.h"
#include "kelp/app/working_picture.h"

namespace kelp {

namespace {

// Shared refusal text, both when the engine is busy before a load and when a store call refuses
// midway.
constexpr const char* kBusyError = "another step is running";

// Builds a result with ok left at its default and c kept as first_slot even when out of range;
// successful paths start from it with an empty reason and then set ok.
LoadResult failed(LoadKind kind, const std::string& path, int c, std::string why) {
    LoadResult r;
    r.kind = kind;
    r.path = path;
    r.first_slot = c;
    r.error = std::move(why);
    return r;
}

// `input` is the file already open, or null to open `path`.
LoadResult video_body(Engine& engine, std::shared_ptr<InputFile> input, const std::string& path,
                      int c, int n, JobState& job) {
    // The slot is checked before the file is opened, so a bad c never reaches the reader or the
    // store.
    if (c < 0 || c >= kSlots)
        return failed(LoadKind::Video, path, c,
                      "frame slot " + std::to_string(c) + " is outside the store");
    VideoReader reader;
    std::string error;
    // An already open input is handed to the reader; otherwise the reader opens the path itself.
    if (!(input ? reader.open(std::move(input), &error) : reader.open(path, &error)))
        return failed(LoadKind::Video, path, c, error);

    // Starts not ok with an empty error; the loop fills stored and requested, and only the end
    // sets ok.
    LoadResult result = failed(LoadKind::Video, path, c, "");
    // A FIFO that states no frame count gives as many frames as it holds, up
    // to the window.
    const std::int64_t length = reader.frame_count() < 0 ? kSlots : reader.frame_count();
    // Example: a 1000-frame video with n = 50 and c = 240 gives min(1000, 50, 16) = 16. A negative
    // n counts as 0, and then nothing is stored yet the load still ends ok, because the no-frame
    // check needs limit > 0.
    const int limit = int(std::min<std::int64_t>({length, std::max(n, 0), kSlots - c}));
    result.requested = limit;
    job.steps = limit;
    // Counts frames delivered or skipped; it becomes the requested count when the reader states no
    // length.
    int tried = 0;

    // Each frame is drawn over the picture the last one left, as the source
    // picture shows it.
    std::vector<std::uint8_t> canvas = engine.snapshot_picture(Picture::Source);
    // Each frame number of the window is tried once: a frame the decoder
    // cannot deliver is skipped and does not take a slot.
    common::RgbImage frame;
    for (int k = 0; k < limit; ++k) {
        if (job.stopping()) break;
        const auto next = reader.next_frame(frame, kFrameWidth, kFrameHeight);
        if (next == VideoReader::Next::End) break;
        if (next == VideoReader::Next::Failed) {
            result.error = reader.error();
            return result;
        }
        ++tried;
        if (next == VideoReader::Next::Skipped) continue;
        draw_grey_at_origin(canvas.data(), kFrameWidth, kFrameHeight, frame);
        // Skipped frames do not advance c + stored, so the next decoded frame takes the slot a
        // skipped one would have used.
        if (!engine.store_frame(c + result.stored, canvas.data())) {
            result.error = kBusyError;
            return result;
        }
        ++result.stored;
        job.step = result.stored;
        // Progress on a 0..255 scale, rounded to nearest: with limit 16 after the fourth frame
        // number, (1020 + 8) / 16 = 64.
        job.bar = limit > 0 ? (255 * (k + 1) + limit / 2) / limit : 0;
    }
    // Cleared whether the loop ran out or broke early; the early returns above leave the bar as it
    // was.
    job.bar = 0;
    // Without a stated frame count, limit was only an upper bound, so requested becomes the frames
    // actually met.
    if (reader.frame_count() < 0) result.requested = tried;
    if (result.stored == 0 && limit > 0) {
        // Not one frame could be decoded: a failure, not a load.
        result.error = path + ": no frame could be decoded";
        return result;
    }
    result.ok = true;
    return result;
}

// `input` is the file already open, or null to read `path`.
LoadResult bitmap_body(Engine& engine, InputFile* input, const std::string& path, int c) {
    if (c < 0 || c >= kSlots)
        return failed(LoadKind::Picture, path, c,
                      "frame slot " + std::to_string(c) + " is outside the store");
    common::RgbImage picture;
    std::string error;
    // An open input, possibly a peeked FIFO, is read whole up to kMaxPictureFileBytes and decoded
    // from memory; that decode error gets the path in front, while read_picture's error is passed
    // on unchanged.
    if (input) {
        std::vector<std::uint8_t> bytes;
        if (!input->read_all(bytes, common::kMaxPictureFileBytes, &error))
            return failed(LoadKind::Picture, path, c, error);
        if (!common::read_picture_memory(bytes.data(), bytes.size(), picture, &error))
            return failed(LoadKind::Picture, path, c, path + ": " + error);
    } else if (!common::read_picture(path, picture, &error)) {
        return failed(LoadKind::Picture, path, c, error);
    }
    // Parts of the source picture that the new picture does not cover keep what they showed.
    std::vector<std::uint8_t> canvas = engine.snapshot_picture(Picture::Source);
    draw_grey_at_origin(canvas.data(), kFrameWidth, kFrameHeight, picture);
    if (!engine.store_frame(c, canvas.data()))
        return failed(LoadKind::Picture, path, c, kBusyError);
    LoadResult r = failed(LoadKind::Picture, path, c, "");
    r.ok = true;
    r.requested = r.stored = 1;
    return r;
}

LoadResult codebook_body(Engine& engine, const std::string& path) {
    common::RgbImage picture;
    std::string error;
    if (!common::read_picture(path, picture, &error))
        return failed(LoadKind::Codebook, path, 0, error);
    // The codebook picture shows the working codebook; the new picture is
    // drawn over it, so a small picture keeps the rest of the old codebook.
    std::vector<std::uint8_t> grey = engine.snapshot_picture(Picture::Codebook);
    // The codebook is square, so the same side serves as both width and height.
    draw_grey_at_origin(grey.data(), kCodebookSide, kCodebookSide, picture);
    if (!engine.store_codebook(grey.data())) return failed(LoadKind::Codebook, path, 0, kBusyError);
    LoadResult r = failed(LoadKind::Codebook, path, 0, "");
    r.ok = true;
    r.stored = 1;
    return r;
}

}  // namespace

// Busy is checked before anything is opened; the JobState here only receives progress that nothing
// reads.
LoadResult load_video(Engine& engine, const std::string& path, int c, int n) {
    if (engine.busy()) return failed(LoadKind::Video, path, c, kBusyError);
    JobState progress;
    return video_body(engine, nullptr, path, c, n, progress);
}

LoadResult load_bitmap(Engine& engine, InputFile& input, int c) {
    if (engine.busy()) return failed(LoadKind::Picture, input.path(), c, kBusyError);
    return bitmap_body(engine, &input, input.path(), c);
}

LoadResult load_bitmap(Engine& engine, const std::string& path, int c) {
    if (engine.busy()) return failed(LoadKind::Picture, path, c, kBusyError);
    return bitmap_body(engine, nullptr, path, c);
}

LoadResult load_codebook(Engine& engine, const std::string& path) {
    if (engine.busy()) return failed(LoadKind::Codebook, path, 0, kBusyError);
    return codebook_body(engine, path);
}

// c and n are copied out of s now, so the job uses the settings as they were at start. The path is
// captured by value; the engine is captured by reference and must outlive the job.
bool start_load_video(Engine& engine, const std::string& path, const EncoderSettings& s) {
    const int c = s.current_frame;
    const int n = s.frames;
    return engine.start_job(JobKind::Load, s, path, [&engine, path, c, n](JobState& job) {
        return StepResult(video_body(engine, nullptr, path, c, n, job));
    });
}

bool start_load_video(Engine& engine, std::shared_ptr<InputFile> input, const EncoderSettings& s) {
    const int c = s.current_frame;
    const int n = s.frames;
    const std::string path = input->path();
    // The shared input is captured by value, so the open file lives as long as the job's closure.
    return engine.start_job(JobKind::Load, s, path, [&engine, input, path, c, n](JobState& job) {
        return StepResult(video_body(engine, input, path, c, n, job));
    });
}

bool start_load_bitmap(Engine& engine, const std::string& path, const EncoderSettings& s) {
    const int c = s.current_frame;
    // Picture and codebook jobs ignore the job state: they report no progress and cannot stop
    // midway.
    return engine.start_job(JobKind::Load, s, path, [&engine, path, c](JobState&) {
        return StepResult(bitmap_body(engine, nullptr, path, c));
    });
}

bool start_load_codebook(Engine& engine, const std::string& path, const EncoderSettings& s) {
    return engine.start_job(JobKind::Load, s, path, [&engine, path](JobState&) {
        return StepResult(codebook_body(engine, path));
    });
}

}  // namespace kelp
