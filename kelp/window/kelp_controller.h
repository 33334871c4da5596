// The one place where the Kelp windows reach the engine. The main window and
// the Delta Compresser window turn gadget events into calls on this object.
// Every long step (loading a clip, motion-static, both selections, centroid
// merge, reindexing, the compressor, the picture and VQ stream saves) runs as an engine job that a
// timer polls on the window's thread, so the windows keep repainting and show progress throughout;
// the controller tells the windows what to show through signals.
//
// Gadget values are read through a callback at the moment a step needs
// them, as the encoder reads its gadgets when a command runs.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "kelp/app/output_files.h"
#include "kelp/app/status_texts.h"
#include "kelp/engine/engine.h"

namespace kelp {

// The engine's four pictures, 24-bit.
struct ShownPictures {
    QImage source;
    QImage reconstruction;
    QImage c64;
    QImage codebook;
};

// What the main window's gadgets hold: the settings every engine step reads
// and the choice of selection method.
struct GadgetValues {
    EncoderSettings settings;
    bool exhaustive = false;  // "Brute Search Mode"
};

class KelpController : public QObject {
    Q_OBJECT
public:
    explicit KelpController(QObject* parent = nullptr);
    ~KelpController() override;

    void setGadgetReader(std::function<GadgetValues()> reader);
    // The "Codebook Amount" gadget changed (a running exhaustive selection
    // takes the value in force when its scan ends).
    void setCodebookAmount(int amount);

    Engine& engine() { return *engine_; }
    // Copies of the engine's pictures, taken together so that they show the
    // same moment of a running job; safe while a job runs.
    ShownPictures pictures() const;

    // True while a job runs; the window holds back every command that
    // touches the stores until busyChanged(false).
    bool busy() const { return busy_; }
    // Asks a running job to stop and waits for it (the window is closing).
    void stop();

    // ---- commands of the main window ----------------------------------
    // An empty path (dialog cancelled) loads nothing; the render of frame c
    // and the gadget changes that follow a load happen all the same.
    void loadVideo(const QString& path);
    void loadBitmap(const QString& path);
    void loadCodebook(const QString& path);
    void renderCurrent();
    void motionStatic();
    // "BSM/Prune": `confirm` asks the one Yes/No question before a long
    // exhaustive run; it is called only when the question applies.
    void selectCodebook(const std::function<bool()>& confirm);
    void cluster();
    void reindex();
    void reset();
    // "Compress": refuses without the reindexed state; otherwise prepares
    // the frames of the remembered window as a job and emits compressReady
    // at its end.
    void compress();

    // ---- save commands ------------------------------------------------
    bool reindexed() const;
    void savePreview(PreviewPicture which, const QString& chosen);
    void savePreviewStream(bool c64, const QString& chosen);
    void saveC64Codebook(const QString& chosen);
    void saveVqTable(const QString& chosen);
    void saveVqStream(const QString& chosen);

    // ---- Delta Compresser ---------------------------------------------
    // The coding the Delta Compresser shows: the result of "Compress" (X4
    // Tile BRLE), then of each coding with another method.
    const CompressResult& deltaResult() const { return delta_; }
    // Codes the prepared frames again with `method`, as a job; emits
    // deltaEncoded at its end.
    void encodeDelta(DeltaMethod method);
    int deltaFrames() const;
    int frameSize(int d) const;
    int totalSize() const;
    // Frame d drawn from its index map, and its delta map with unchanged
    // blocks in pure blue; both with the codebook's tiles in grey.
    QImage deltaFramePicture(int d) const;
    QImage deltaMapPicture(int d) const;
    // "Save data": writes the frames coded with `method` as a job; true when
    // it started. A file that cannot be written is named in the status line.
    bool saveDeltaFrames(const QString& chosen, DeltaMethod method);

signals:
    void statusChanged(const QString& text);
    void progressChanged(int value);
    // Pictures to redraw.
    void picturesChanged();
    void busyChanged(bool busy);
    // Loading and "Reset" enable the six dither gadgets, reindexing
    // disables them.
    void ditherGadgetsEnabled(bool enabled);
    // Reindexing switches dithering off.
    void ditherSwitchedOff();
    // Threshold selection sets the "Codebook Amount" gadget to 256.
    void codebookAmountSet(int value);
    // The compressor has prepared the frames: the Delta Compresser opens.
    void compressReady();
    // A coding with another method has ended: deltaResult() holds it.
    void deltaEncoded();

private:
    void startedJob(bool started, int period_ms);
    void pollJob();
    void finishJob(const JobOutcome& outcome);
    void afterLoad(LoadKind kind);
    void showSave(const SaveResult& r);
    GadgetValues gadgets() const;
    EncoderSettings settings() const { return gadgets().settings; }

    std::unique_ptr<Engine> engine_;
    std::function<GadgetValues()> reader_;
    QTimer timer_;
    bool busy_ = false;
    CompressResult delta_;
    // The lines of the running job: each step's opening line once.
    StepLines lines_;
};

}  // namespace kelp
