#include "kelp/app/output_files.h"

#include <span>
#include <vector>

#include "common/file_io.h"
#include "common/picture_io.h"
#include "kelp/app/output_names.h"
#include "kelp/app/raw_output.h"
#include "kelp/app/status_texts.h"
#include "kelp/app/working_picture.h"

namespace kelp {

namespace {

SaveResult failure(const std::string& path, const std::string& why) {
    SaveResult r;
    r.status = "Could not write " + path + (why.empty() ? "" : ": " + why);
    return r;
}

SaveResult success(std::string status, int files) {
    SaveResult r;
    r.ok = true;
    r.status = std::move(status);
    r.files = files;
    return r;
}

// Reports frame i of n to the job (if any) and says whether it asks to stop.
bool stop_here(JobState* job, int i, int n) {
    if (!job) return false;
    if (job->stopping()) return true;
    job->step = i;
    job->steps = n;
    job->bar = bar_of_fraction(i, n);
    return false;
}

SaveResult stopped(int files) {
    SaveResult r;
    r.status = "Saving stopped";
    r.files = files;
    return r;
}

SaveResult busy_failure() {
    SaveResult r;
    r.status = "Cannot save while another step is running";
    return r;
}

// Writes a file at once, or adds it to `set` to be written with the others.
bool write_bytes(const std::string& path, const void* data, std::size_t size, std::string* error,
                 common::OutputSet* set) {
    if (set) return set->add(path, data, size, error);
    return common::write_file_safely(path, data, size, error);
}

bool write_picture(const Engine& engine, PreviewPicture which, const std::string& path,
                   std::string* error, common::OutputSet* set) {
    Picture picture = Picture::C64;
    int side_w = kFrameWidth, side_h = kFrameHeight;
    switch (which) {
        case PreviewPicture::Codebook:
            picture = Picture::Codebook;
            side_w = side_h = kCodebookSide;
            break;
        case PreviewPicture::Reconstruction: picture = Picture::Reconstruction; break;
        case PreviewPicture::C64: break;
    }
    const std::vector<std::uint8_t> grey = engine.snapshot_picture(picture);
    const std::vector<std::uint8_t> bmp = common::encode_bmp24(grey_to_rgb(grey.data(), side_w, side_h));
    return write_bytes(path, bmp.data(), bmp.size(), error, set);
}

}  // namespace

SaveResult save_preview(Engine& engine, PreviewPicture which, const std::string& chosen, common::OutputSet* set) {
    const std::string path = bmp_file_name(chosen);
    std::string error;
    if (!write_picture(engine, which, path, &error, set)) return failure(path, error);
    switch (which) {
        case PreviewPicture::Codebook: return success("Saved codebook bitmap", 1);
        case PreviewPicture::Reconstruction: return success("Saved preview bitmap", 1);
        case PreviewPicture::C64: break;
    }
    return success("Saved C64 preview bitmap", 1);
}

SaveResult save_preview_stream(Engine& engine, bool c64, const std::string& chosen, const EncoderSettings& s,
                               common::OutputSet* set, JobState* job) {
    const FrameWindow w = frame_window(s);
    const std::string note = window_note(w);
    const int c = w.start, n = w.count;
    for (int i = 0; i < n; ++i) {
        if (stop_here(job, i, n)) return stopped(i);
        if (!engine.render_frame(c + i, s)) return busy_failure();
        const std::string path = stream_bmp_file_name(chosen, i);
        std::string error;
        if (!write_picture(engine, c64 ? PreviewPicture::C64 : PreviewPicture::Reconstruction,
                           path, &error, set)) {
            SaveResult r = failure(path, error);
            r.files = i;
            return r;
        }
    }
    return success((c64 ? "Saved " + std::to_string(n) + " c64 preview bitmap stream"
                        : std::string("Saved preview bitmap stream")) +
                       note,
                   n);
}

SaveResult save_c64_codebook(const Engine& engine, const std::string& chosen, common::OutputSet* set) {
    if (engine.busy()) return busy_failure();
    if (!engine.reindexed().set) return SaveResult{false, kReindexFirstMessage, 0};
    CodebookMode mode = CodebookMode::Multicolour;
    switch (engine.reindexed().mode) {
        case OutputMode::Hires: mode = CodebookMode::Hires; break;
        case OutputMode::Interlaced: mode = CodebookMode::Interlaced; break;
        case OutputMode::Multicolour: break;
    }
    const auto bytes = build_raw_codebook(
        std::span<const std::int32_t, kCodebookValues>(engine.codebook().data(), kCodebookValues),
        mode, engine.reindexed().greys);
    const std::string path = raw_file_name(chosen);
    std::string error;
    if (!write_bytes(path, bytes.data(), bytes.size(), &error, set)) return failure(path, error);
    if (engine.reindexed().levels != Levels::Nearest)
        return success(codebook_saved_message(mode), 1);
    const auto colours = grey_colours(engine.reindexed().greys);
    const std::string colours_path = colours_file_name(chosen);
    if (!write_bytes(colours_path, colours.data(), colours.size(), &error, set))
        return failure(colours_path, error);
    return success(codebook_saved_message(mode), 2);
}

SaveResult save_vq_table(const Engine& engine, const std::string& chosen, common::OutputSet* set) {
    if (engine.busy()) return busy_failure();
    if (!engine.reindexed().set) return SaveResult{false, kReindexFirstMessage, 0};
    std::vector<std::uint8_t> bytes;
    append_vq_table(bytes, engine.index_map());
    const std::string path = raw_file_name(chosen);
    std::string error;
    if (!write_bytes(path, bytes.data(), bytes.size(), &error, set)) return failure(path, error);
    return success("Saved VQ frame", 1);
}

SaveResult save_vq_stream(Engine& engine, const std::string& chosen, const EncoderSettings& s,
                          common::OutputSet* set, JobState* job) {
    if (!engine.reindexed().set) return SaveResult{false, kReindexFirstMessage, 0};
    const FrameWindow w = frame_window(s);
    const std::string note = window_note(w);
    const int c = w.start, n = w.count;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t(n) * kVqTableSize);
    for (int i = 0; i < n; ++i) {
        if (stop_here(job, i, n)) {
            engine.render_frame(c, s);
            return stopped(0);
        }
        if (!engine.render_frame(c + i, s)) return busy_failure();
        append_vq_table(bytes, engine.index_map());
    }
    if (job) job->bar = 255;
    engine.render_frame(c, s);
    const std::string path = raw_file_name(chosen);
    std::string error;
    if (!write_bytes(path, bytes.data(), bytes.size(), &error, set)) return failure(path, error);
    return success("Saved " + std::to_string(n) + " VQ frames" + note, 1);
}

bool start_save_preview_stream(Engine& engine, bool c64, const std::string& chosen, const EncoderSettings& s,
                               std::shared_ptr<SaveResult> result) {
    return engine.start_job(JobKind::Save, s, chosen, [&engine, c64, chosen, s, result](JobState& job) {
        *result = save_preview_stream(engine, c64, chosen, s, nullptr, &job);
        return StepResult();
    });
}

bool start_save_vq_stream(Engine& engine, const std::string& chosen, const EncoderSettings& s,
                          std::shared_ptr<SaveResult> result) {
    return engine.start_job(JobKind::Save, s, chosen, [&engine, chosen, s, result](JobState& job) {
        *result = save_vq_stream(engine, chosen, s, nullptr, &job);
        return StepResult();
    });
}

SaveResult save_delta_frames(const Engine& engine, const std::string& chosen, common::OutputSet* set,
                             JobState* job) {
    // Inside its own job the engine is busy with this very save.
    if (!job && engine.busy()) return busy_failure();
    const int m = engine.delta_frames();
    for (int i = 0; i < m; ++i) {
        if (stop_here(job, i, m)) return stopped(i);
        const std::string path = delta_file_name(chosen, i);
        std::string error;
        if (!write_bytes(path, engine.encoded_frame(i), std::size_t(engine.frame_size(i)), &error, set)) {
            SaveResult r = failure(path, error);
            r.files = i;
            return r;
        }
    }
    // The window shows no message after saving the delta frames.
    return success("", m);
}

bool start_save_delta_frames(Engine& engine, const std::string& chosen, std::shared_ptr<SaveResult> result) {
    const EncoderSettings none;
    return engine.start_job(JobKind::Save, none, chosen, [&engine, chosen, result](JobState& job) {
        *result = save_delta_frames(engine, chosen, nullptr, &job);
        return StepResult();
    });
}

}  // namespace kelp
