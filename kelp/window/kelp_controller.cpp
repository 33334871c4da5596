#include "kelp/window/kelp_controller.h"

#include <algorithm>

#include "kelp/app/frame_sources.h"
#include "kelp/app/status_texts.h"

namespace kelp {

namespace {

// Timer periods: exhaustive selection is polled every 100 ms and the
// centroid merge every 500 ms; the other steps as often as the selection.
constexpr int kSelectionPeriodMs = 100;
constexpr int kMergePeriodMs = 500;
constexpr int kStepPeriodMs = 100;

// The 24-bit picture of a grey one.
QImage grey_image(const std::vector<std::uint8_t>& grey, int width, int height) {
    QImage img(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = grey.data() + static_cast<std::size_t>(y) * width;
        uchar* dst = img.scanLine(y);
        for (int x = 0; x < width; ++x) dst[3 * x] = dst[3 * x + 1] = dst[3 * x + 2] = src[x];
    }
    return img;
}

// Draws tile t of the codebook, in grey, at block b of a 320 x 200 picture.
void draw_tile(QImage& img, const Codebook& cb, int b, int t) {
    const int x0 = (b % kBlockColumns) * 8;
    const int y0 = (b / kBlockColumns) * 8;
    for (int j = 0; j < 8; ++j) {
        uchar* dst = img.scanLine(y0 + j) + x0 * 3;
        for (int i = 0; i < 8; ++i) {
            const auto v =
                static_cast<uchar>(std::clamp(cb.data()[Codebook::element(t, i, j)], 0, 255));
            dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = v;
        }
    }
}

void fill_block_blue(QImage& img, int b) {
    const int x0 = (b % kBlockColumns) * 8;
    const int y0 = (b / kBlockColumns) * 8;
    for (int j = 0; j < 8; ++j) {
        uchar* dst = img.scanLine(y0 + j) + x0 * 3;
        for (int i = 0; i < 8; ++i) {
            dst[3 * i] = 0;
            dst[3 * i + 1] = 0;
            dst[3 * i + 2] = 255;
        }
    }
}

std::string path_of(const QString& s) { return s.toLocal8Bit().toStdString(); }

QString text_of(const std::string& s) {
    return QString::fromLocal8Bit(s.data(), qsizetype(s.size()));
}

}  // namespace

KelpController::KelpController(QObject* parent)
    : QObject(parent), engine_(std::make_unique<Engine>()) {
    connect(&timer_, &QTimer::timeout, this, &KelpController::pollJob);
}

KelpController::~KelpController() { stop(); }

void KelpController::setGadgetReader(std::function<GadgetValues()> reader) {
    reader_ = std::move(reader);
}

void KelpController::setCodebookAmount(int amount) {
    if (engine_->busy()) engine_->hand_amount(amount);
}

GadgetValues KelpController::gadgets() const { return reader_ ? reader_() : GadgetValues{}; }

ShownPictures KelpController::pictures() const {
    const PictureSnapshot grey = engine_->snapshot_pictures();
    return {grey_image(grey.source, kFrameWidth, kFrameHeight),
            grey_image(grey.reconstruction, kFrameWidth, kFrameHeight),
            grey_image(grey.c64, kFrameWidth, kFrameHeight),
            grey_image(grey.codebook, kCodebookSide, kCodebookSide)};
}

void KelpController::stop() {
    if (!engine_->busy()) return;
    timer_.stop();
    engine_->request_stop();
    // The step ends at its next frame or pass; its outcome is dropped.
    engine_->wait(settings(), {}, 10);
    busy_ = false;
    emit busyChanged(false);
}

// ---- jobs ------------------------------------------------------------------

void KelpController::startedJob(bool started, int period_ms) {
    if (!started) return;
    busy_ = true;
    emit busyChanged(true);
    lines_.start();
    // The first texts of the step show at once, not a period later.
    pollJob();
    if (busy_) timer_.start(period_ms);
}

void KelpController::pollJob() {
    const EncoderSettings now = settings();
    const JobPoll p = engine_->poll(now);
    if (!p.outcome) {
        if (!p.progress.running) {
            // Nothing runs (the job's outcome was taken elsewhere).
            timer_.stop();
            busy_ = false;
            emit busyChanged(false);
            return;
        }
        if (const auto text = lines_.progress(p.progress, now)) emit statusChanged(text_of(*text));
        if (p.progress.bar >= 0) emit progressChanged(p.progress.bar);
        emit picturesChanged();
        return;
    }
    timer_.stop();
    finishJob(*p.outcome);
}

void KelpController::finishJob(const JobOutcome& outcome) {
    // The step's opening line too when no poll saw it (a quick step), so
    // the status log holds every step's lines.
    for (const std::string& line : lines_.outcome(outcome)) emit statusChanged(text_of(line));
    emit progressChanged(0);
    busy_ = false;

    if (const auto* load = outcome.get<LoadResult>()) {
        afterLoad(load->kind);
    } else if (const auto* r = outcome.get<ReindexResult>()) {
        if (!outcome.stopped && r->dither_switched_off) {
            emit ditherSwitchedOff();
            emit ditherGadgetsEnabled(false);
        }
    }
    emit picturesChanged();
    emit busyChanged(false);
    if (const auto* c = outcome.get<CompressResult>(); c && c->reindexed && !outcome.stopped) {
        delta_ = *c;
        if (outcome.kind == JobKind::Encode)
            emit deltaEncoded();
        else
            emit compressReady();
    }
}

// ---- loading -------------------------------------------------------------

// Every load ends with frame c rendered and the dither gadgets enabled, also
// when nothing was loaded; a codebook load also clears the reindexed state.
void KelpController::afterLoad(LoadKind kind) {
    const EncoderSettings s = settings();
    engine_->render_frame(s.current_frame, s);
    if (kind == LoadKind::Codebook) engine_->clear_reindexed();
    emit ditherGadgetsEnabled(true);
    emit picturesChanged();
}

void KelpController::loadVideo(const QString& path) {
    if (engine_->busy()) return;
    if (path.isEmpty())
        afterLoad(LoadKind::Video);
    else
        startedJob(start_load_video(*engine_, path_of(path), settings()), kStepPeriodMs);
}

void KelpController::loadBitmap(const QString& path) {
    if (engine_->busy()) return;
    if (path.isEmpty())
        afterLoad(LoadKind::Picture);
    else
        startedJob(start_load_bitmap(*engine_, path_of(path), settings()), kStepPeriodMs);
}

void KelpController::loadCodebook(const QString& path) {
    if (engine_->busy()) return;
    if (path.isEmpty())
        afterLoad(LoadKind::Codebook);
    else
        startedJob(start_load_codebook(*engine_, path_of(path), settings()), kStepPeriodMs);
}

void KelpController::renderCurrent() {
    if (engine_->busy()) return;
    const EncoderSettings s = settings();
    engine_->render_frame(s.current_frame, s);
    emit picturesChanged();
}

// ---- filter, selection, merge, reindex, reset ----------------------------

void KelpController::motionStatic() {
    if (engine_->busy()) return;
    startedJob(engine_->start_motion_static(settings()), kStepPeriodMs);
}

void KelpController::selectCodebook(const std::function<bool()>& confirm) {
    if (engine_->busy()) return;
    GadgetValues g = gadgets();
    if (!g.exhaustive) {
        // Threshold selection works with the whole codebook.
        emit codebookAmountSet(kThresholdSelectionAmount);
        startedJob(engine_->start_threshold_selection(threshold_selection_settings(g.settings)),
                   kStepPeriodMs);
        return;
    }
    if (g.settings.frames > 8 && confirm && !confirm()) return;
    // The question may have taken a while: the gadgets as they are now.
    startedJob(engine_->start_exhaustive_selection(settings()), kSelectionPeriodMs);
}

void KelpController::cluster() {
    if (engine_->busy()) return;
    startedJob(engine_->start_centroid_merge(settings()), kMergePeriodMs);
}

void KelpController::reindex() {
    if (engine_->busy()) return;
    startedJob(engine_->start_reindex(settings()), kStepPeriodMs);
}

void KelpController::reset() {
    if (engine_->busy()) return;
    emit statusChanged(QString::fromLatin1(kResetStartText));
    engine_->reset(settings());
    emit statusChanged(QString::fromLatin1(kResetDoneText));
    emit ditherGadgetsEnabled(true);
    emit picturesChanged();
}

void KelpController::compress() {
    if (engine_->busy()) return;
    if (!engine_->reindexed().set) {
        emit statusChanged(QString::fromLatin1(kReindexFirstText));
        return;
    }
    startedJob(engine_->start_compress(settings(), DeltaMethod::X4TileBrle), kStepPeriodMs);
}

// ---- saving --------------------------------------------------------------

bool KelpController::reindexed() const { return engine_->reindexed().set; }

void KelpController::showSave(const SaveResult& r) {
    const std::string text = save_text(r);
    if (!text.empty()) emit statusChanged(text_of(text));
}

void KelpController::savePreview(PreviewPicture which, const QString& chosen) {
    showSave(save_preview(*engine_, which, path_of(chosen)));
}

// The two streams render and write N frames, which takes noticeable time
// for long windows: they run as jobs like the other long steps.
void KelpController::savePreviewStream(bool c64, const QString& chosen) {
    if (engine_->busy()) return;
    startedJob(start_save_preview_stream(*engine_, c64, path_of(chosen), settings()),
               kStepPeriodMs);
}

void KelpController::saveC64Codebook(const QString& chosen) {
    showSave(save_c64_codebook(*engine_, path_of(chosen)));
}

void KelpController::saveVqTable(const QString& chosen) {
    showSave(save_vq_table(*engine_, path_of(chosen)));
}

void KelpController::saveVqStream(const QString& chosen) {
    if (engine_->busy()) return;
    // Frame c is rendered again afterwards, also when the dialog was
    // cancelled; the job renders it at its end.
    if (chosen.isEmpty()) {
        renderCurrent();
        return;
    }
    startedJob(start_save_vq_stream(*engine_, path_of(chosen), settings()), kStepPeriodMs);
}

// ---- Delta Compresser ----------------------------------------------------

void KelpController::encodeDelta(DeltaMethod method) {
    if (engine_->busy()) return;
    startedJob(engine_->start_encode(method), kStepPeriodMs);
}

int KelpController::deltaFrames() const { return engine_->delta_frames(); }

int KelpController::frameSize(int d) const { return engine_->frame_size(d); }

int KelpController::totalSize() const { return engine_->total_size(); }

QImage KelpController::deltaFramePicture(int d) const {
    QImage img(kFrameWidth, kFrameHeight, QImage::Format_RGB888);
    const std::uint8_t* map = engine_->frame_index_map(d);
    for (int b = 0; b < kBlocks; ++b) draw_tile(img, engine_->codebook(), b, map[b]);
    return img;
}

QImage KelpController::deltaMapPicture(int d) const {
    QImage img(kFrameWidth, kFrameHeight, QImage::Format_RGB888);
    const std::int32_t* map = engine_->delta_map(d);
    for (int b = 0; b < kBlocks; ++b) {
        if (map[b] == kUnchangedMarker)
            fill_block_blue(img, b);
        else
            draw_tile(img, engine_->codebook(), b, map[b] & 255);
    }
    return img;
}

// A successful "Save data" shows nothing (its status is empty); a failure
// says which file.
bool KelpController::saveDeltaFrames(const QString& chosen, DeltaMethod method) {
    if (engine_->busy()) return false;
    const bool started = start_save_delta_frames(*engine_, path_of(chosen), method);
    startedJob(started, kStepPeriodMs);
    return started;
}

}  // namespace kelp
