/*
 * Writes Kelp's output files from the engine's state: BMP pictures, the raw codebook with its
 * colour table, VQ tables and the delta-coded frames. Every command passes its bytes to
 * write_bytes, which writes the file at once or queues it in a common::OutputSet. Results are
 * built by failure, refused or success. Stream commands render one frame into the engine and
 * snapshot or read its index map before rendering the next, so each render must precede its write.
 * The start_ functions run the long streams as engine jobs that report progress and check for stop
 * requests through stop_here.
 */
#include "kelp/app/output_files.h"

#include <span>
#include <vector>

#include "common/file_io.h"
#include "common/picture_io.h"
#include "kelp/app/output_names.h"
#include "kelp/app/raw_output.h"
#include "kelp/app/working_picture.h"

namespace kelp {

namespace {

// A write that failed: problem Write with the path and error text, and `files` counting the files
// written before it.
SaveResult failure(SaveKind kind, const std::string& path, const std::string& why, int files = 0) {
    SaveResult r;
    r.kind = kind;
    r.problem = SaveProblem::Write;
    r.path = path;
    r.error = why;
    r.files = files;
    return r;
}

// A command that wrote nothing further for a reason other than I/O (busy, stopped, not reindexed);
// `files` counts what a stream had written already.
SaveResult refused(SaveKind kind, SaveProblem problem, int files = 0) {
    SaveResult r;
    r.kind = kind;
    r.problem = problem;
    r.files = files;
    return r;
}

SaveResult success(SaveKind kind, int files) {
    SaveResult r;
    r.kind = kind;
    r.ok = true;
    r.files = files;
    return r;
}

// Reports frame i of n to the job (if any) and says whether it asks to stop.
bool stop_here(JobState* job, int i, int n) {
    // Without a job there is nothing to report and no way to stop, so the loop always continues.
    if (!job) return false;
    if (job->stopping()) return true;
    job->step = i;
    job->steps = n;
    // Frame i of n gives the 0..255 bar value, so the bar shows the share of frames done before
    // this one.
    job->bar = bar_of_fraction(i, n);
    return false;
}

// Writes a file at once, or adds it to `set` to be written with the others.
bool write_bytes(const std::string& path, const void* data, std::size_t size, std::string* error,
                 common::OutputSet* set) {
    if (set) return set->add(path, data, size, error);
    return common::write_file_safely(path, data, size, error);
}

bool write_picture(const Engine& engine, PreviewPicture which, const std::string& path,
                   std::string* error, common::OutputSet* set) {
    // The preview pictures are frame-sized by default; only the codebook picture is square,
    // kCodebookSide on each side.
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
    // The picture as rendered in the engine right now; the caller must have rendered the wanted
    // frame first.
    const std::vector<std::uint8_t> grey = engine.snapshot_picture(picture);
    const std::vector<std::uint8_t> bmp =
        common::encode_bmp24(grey_to_rgb(grey.data(), side_w, side_h));
    return write_bytes(path, bmp.data(), bmp.size(), error, set);
}

}  // namespace

SaveResult save_preview(Engine& engine, PreviewPicture which, const std::string& chosen,
                        common::OutputSet* set) {
    SaveKind kind = SaveKind::C64Bitmap;
    switch (which) {
    case PreviewPicture::Codebook: kind = SaveKind::CodebookBitmap; break;
    case PreviewPicture::Reconstruction: kind = SaveKind::PreviewBitmap; break;
    case PreviewPicture::C64: break;
    }
    // One file only, so success always reports files = 1.
    const std::string path = bmp_file_name(chosen);
    std::string error;
    if (!write_picture(engine, which, path, &error, set)) return failure(kind, path, error);
    return success(kind, 1);
}

namespace {

// Frames w.start .. of a preview stream: each drawn by `draw(slot, i)` (false
// when the engine is busy) and saved as chosen + "." + (i + 1) + ".bmp".
template <class Draw>
SaveResult picture_stream(const Engine& engine, bool c64, const std::string& chosen,
                          const FrameWindow& w, common::OutputSet* set, JobState* job, Draw draw) {
    const SaveKind kind = c64 ? SaveKind::C64PreviewStream : SaveKind::PreviewStream;
    const int n = w.count;
    for (int i = 0; i < n; ++i) {
        // `i` frames are already on disk (or in the set) when the loop stops here, and they stay.
        if (stop_here(job, i, n)) return refused(kind, SaveProblem::Stopped, i);
        // The slot is w.start + i, while the file number comes from i, so the first saved file is
        // always number 1 whatever the start frame.
        if (!draw(w.start + i, i)) return refused(kind, SaveProblem::Busy, i);
        const std::string path = stream_bmp_file_name(chosen, i);
        std::string error;
        if (!write_picture(engine, c64 ? PreviewPicture::C64 : PreviewPicture::Reconstruction, path,
                           &error, set))
            return failure(kind, path, error, i);
    }
    SaveResult r = success(kind, n);
    r.window = w;
    return r;
}

}  // namespace

SaveResult save_preview_stream(Engine& engine, bool c64, const std::string& chosen,
                               const EncoderSettings& s, common::OutputSet* set, JobState* job) {
    return picture_stream(engine, c64, chosen, frame_window(s), set, job,
                          [&](int slot, int) { return engine.render_frame(slot, s); });
}

SaveResult save_coded_preview_stream(Engine& engine, bool c64, const std::string& chosen,
                                     const EncoderSettings& s, common::OutputSet* set) {
    // encoded_method() is empty until a coding has run, and without it there are no frame index
    // maps to draw from.
    if (!engine.encoded_method())
        return refused(c64 ? SaveKind::C64PreviewStream : SaveKind::PreviewStream,
                       SaveProblem::NotReindexed);
    const int n = engine.delta_frames();
    // The window starts at the reindexed start frame and covers the delta_frames() frames the
    // coding produced; no job is passed, so this stream cannot be stopped or report progress.
    return picture_stream(engine, c64, chosen, FrameWindow{engine.reindexed().start, n, n}, set,
                          nullptr, [&](int slot, int i) {
                              // Frame i's stored index map is used in place of a new search, and
                              // the picture is rendered into slot `slot`.
                              return engine.render_frame_with_map(slot, s,
                                                                  engine.frame_index_map(i));
                          });
}

SaveResult save_c64_codebook(const Engine& engine, const std::string& chosen,
                             common::OutputSet* set) {
    constexpr SaveKind kind = SaveKind::C64Codebook;
    // Reading the codebook while a job may change it is refused.
    if (engine.busy()) return refused(kind, SaveProblem::Busy);
    if (!engine.reindexed().set) return refused(kind, SaveProblem::NotReindexed);
    CodebookMode mode = CodebookMode::Multicolour;
    switch (engine.reindexed().mode) {
    case OutputMode::Hires: mode = CodebookMode::Hires; break;
    case OutputMode::Interlaced: mode = CodebookMode::Interlaced; break;
    case OutputMode::Multicolour: break;
    }
    // The codebook is read as its first kCodebookValues values, the 128 x 128 layout
    // build_raw_codebook expects.
    const auto bytes = build_raw_codebook(
        std::span<const std::int32_t, kCodebookValues>(engine.codebook().data(), kCodebookValues),
        mode, engine.reindexed().greys);
    const std::string path = raw_file_name(chosen);
    std::string error;
    if (!write_bytes(path, bytes.data(), bytes.size(), &error, set))
        return failure(kind, path, error);
    SaveResult r = success(kind, 1);
    r.mode = engine.reindexed().mode;
    // Only the Nearest levels need a colours file, because the other mappings use greys the player
    // already knows.
    if (engine.reindexed().levels != Levels::Nearest) return r;
    const auto colours = grey_colours(engine.reindexed().greys);
    const std::string colours_path = colours_file_name(chosen);
    // files = 1 here because the codebook file has already been written when the colours file
    // fails.
    if (!write_bytes(colours_path, colours.data(), colours.size(), &error, set))
        return failure(kind, colours_path, error, 1);
    r.files = 2;
    return r;
}

SaveResult save_vq_table(const Engine& engine, const std::string& chosen, common::OutputSet* set) {
    constexpr SaveKind kind = SaveKind::VqFrame;
    if (engine.busy()) return refused(kind, SaveProblem::Busy);
    if (!engine.reindexed().set) return refused(kind, SaveProblem::NotReindexed);
    std::vector<std::uint8_t> bytes;
    // The index map is the one left by the last render, so this saves whatever frame was rendered
    // last.
    append_vq_table(bytes, engine.index_map());
    const std::string path = raw_file_name(chosen);
    std::string error;
    if (!write_bytes(path, bytes.data(), bytes.size(), &error, set))
        return failure(kind, path, error);
    return success(kind, 1);
}

SaveResult save_coded_vq_stream(const Engine& engine, const std::string& chosen,
                                common::OutputSet* set) {
    constexpr SaveKind kind = SaveKind::VqStream;
    if (!engine.encoded_method()) return refused(kind, SaveProblem::NotReindexed);
    const int n = engine.delta_frames();
    std::vector<std::uint8_t> bytes;
    // Each table is kVqTableSize (1024) bytes, so n frames take exactly n * 1024 bytes.
    bytes.reserve(std::size_t(n) * kVqTableSize);
    for (int i = 0; i < n; ++i)
        append_vq_table(bytes, std::span<const std::uint8_t>(engine.frame_index_map(i), kBlocks));
    const std::string path = raw_file_name(chosen);
    std::string error;
    if (!write_bytes(path, bytes.data(), bytes.size(), &error, set))
        return failure(kind, path, error);
    SaveResult r = success(kind, 1);
    r.window = FrameWindow{engine.reindexed().start, n, n};
    return r;
}

SaveResult save_vq_stream(Engine& engine, const std::string& chosen, const EncoderSettings& s,
                          common::OutputSet* set, JobState* job) {
    constexpr SaveKind kind = SaveKind::VqStream;
    if (!engine.reindexed().set) return refused(kind, SaveProblem::NotReindexed);
    const FrameWindow w = frame_window(s);
    const int c = w.start, n = w.count;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t(n) * kVqTableSize);
    for (int i = 0; i < n; ++i) {
        // On a stop, frame c is rendered again so the engine shows the start frame, as after a
        // complete run, and nothing is written.
        if (stop_here(job, i, n)) {
            engine.render_frame(c, s);
            return refused(kind, SaveProblem::Stopped);
        }
        // Tables are collected in memory and written as one file at the end, so a busy engine
        // midway leaves no partial file.
        if (!engine.render_frame(c + i, s)) return refused(kind, SaveProblem::Busy);
        append_vq_table(bytes, engine.index_map());
    }
    // 255 is the full bar: the loop's last report was bar_of_fraction(n - 1, n), short of full.
    if (job) job->bar = 255;
    // Leaves the start frame rendered, as the header promises.
    engine.render_frame(c, s);
    const std::string path = raw_file_name(chosen);
    std::string error;
    if (!write_bytes(path, bytes.data(), bytes.size(), &error, set))
        return failure(kind, path, error);
    SaveResult r = success(kind, 1);
    r.window = w;
    return r;
}

bool start_save_preview_stream(Engine& engine, bool c64, const std::string& chosen,
                               const EncoderSettings& s) {
    // `chosen` and `s` are captured by copy because the job runs later on the job thread, after
    // the caller's arguments may be gone; the engine is captured by reference.
    return engine.start_job(JobKind::Save, s, chosen, [&engine, c64, chosen, s](JobState& job) {
        return StepResult(save_preview_stream(engine, c64, chosen, s, nullptr, &job));
    });
}

bool start_save_vq_stream(Engine& engine, const std::string& chosen, const EncoderSettings& s) {
    return engine.start_job(JobKind::Save, s, chosen, [&engine, chosen, s](JobState& job) {
        return StepResult(save_vq_stream(engine, chosen, s, nullptr, &job));
    });
}

SaveResult save_delta_frames(const Engine& engine, const std::string& chosen,
                             common::OutputSet* set, JobState* job) {
    constexpr SaveKind kind = SaveKind::DeltaFrames;
    // Inside its own job the engine is busy with this very save.
    if (!job && engine.busy()) return refused(kind, SaveProblem::Busy);
    const int m = engine.delta_frames();
    for (int i = 0; i < m; ++i) {
        if (stop_here(job, i, m)) return refused(kind, SaveProblem::Stopped, i);
        const std::string path = delta_file_name(chosen, i);
        std::string error;
        // Each file holds exactly frame_size(i) bytes of encoded_frame(i); frame sizes differ from
        // frame to frame.
        if (!write_bytes(path, engine.encoded_frame(i), std::size_t(engine.frame_size(i)), &error,
                         set))
            return failure(kind, path, error, i);
    }
    SaveResult r = success(kind, m);
    // The method is reported only when a coding exists; with none, m is taken as is from
    // delta_frames().
    if (const auto method = engine.encoded_method()) r.method = *method;
    return r;
}

bool start_save_delta_frames(Engine& engine, const std::string& chosen, DeltaMethod method) {
    // Saving needs no encoder settings, so default settings are passed only to satisfy start_job.
    const EncoderSettings none;
    return engine.start_job(JobKind::Save, none, chosen, [&engine, chosen, method](JobState& job) {
        // The frames are saved as coded with `method`, whatever coding ran last.
        if (engine.encoded_method() != method) engine.encode_all(method);
        return StepResult(save_delta_frames(engine, chosen, nullptr, &job));
    });
}

}  // namespace kelp
