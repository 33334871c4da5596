// kelp-screenshots: runs a short encode through the real Kelp window and
// saves pictures of the screen: the main window while the centroid merge runs
// and after reindexing, the Delta Compresser window and the About window. Used by the demo on a
// virtual X display; the file dialogs are answered by the program itself.
//
//   kelp-screenshots [--nearest] CLIP OUTPUT-FOLDER [FRAMES]
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

#include <cstdio>

#include "common/ui/ui_seam.h"
#include "kelp/window/kelp_window.h"

namespace {

// Answers the open dialog with the clip; save dialogs are not used.
class ClipSeam : public ui::Seam {
public:
    explicit ClipSeam(QString clip) : clip_(std::move(clip)) {}
    QString openFileName(QWidget*, const QString&, const QString&) override { return clip_; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool question(QWidget*, const QString&, const QString&) override { return true; }

private:
    QString clip_;
};

bool waitIdle(kelp::KelpWindow& w) {
    return QTest::qWaitFor([&] { return !w.controller().busy(); }, 600000);
}

// The window as the screen shows it, frame excluded.
bool shoot(QWidget* w, const QString& path, int settle_ms = 300) {
    QTest::qWait(settle_ms);  // let the X server draw it
    const QPixmap shot = w->screen()->grabWindow(w->winId());
    if (shot.isNull() || !shot.save(path)) {
        std::fprintf(stderr, "kelp-screenshots: could not save %s\n", qPrintable(path));
        return false;
    }
    std::printf("Saved %s (%d x %d)\n", qPrintable(path), shot.width(), shot.height());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    // --nearest: the encode uses the nearest greys.
    const bool nearest = args.removeAll(QStringLiteral("--nearest")) > 0;
    const bool interlace = args.removeAll(QStringLiteral("--interlace")) > 0;
    if (args.size() < 3 || args.contains("--help") || args.contains("-h")) {
        std::fprintf(
            args.size() < 3 ? stderr : stdout,
            "Usage: kelp-screenshots [--nearest] [--interlace] CLIP OUTPUT-FOLDER [FRAMES]\n"
            "Encodes the first FRAMES (default 24) frames of CLIP through the Kelp window\n"
            "(with the nearest greys and in the interlaced mode when asked)\n"
            "and saves kelp-merging.png, kelp-main.png, kelp-delta.png and kelp-about.png\n"
            "into OUTPUT-FOLDER.\n");
        return args.size() < 3 ? 1 : 0;
    }
    const QString out = args[2];
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "kelp-screenshots: cannot create %s\n", qPrintable(out));
        return 1;
    }
    ClipSeam seam(args[1]);
    ui::setSeam(&seam);

    kelp::KelpWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return 1;
    w.framesSpin()->setValue(args.size() > 3 ? args[3].toInt() : 24);
    if (nearest) w.nearestBox()->setChecked(true);
    if (interlace) w.interlaceBox()->setChecked(true);

    w.loadAvi();
    if (!waitIdle(w)) return 1;
    w.button("BSM/Prune")->click();
    if (!waitIdle(w)) return 1;
    // The merge is photographed while it runs, with its progress showing:
    // the first poll of the window's timer that shows a pass under way is
    // taken. A short clip can merge within one poll; then Cluster runs again
    // (on the merged codebook), up to three times, before giving up with a
    // message and no picture.
    w.iterationsSpin()->setValue(32);
    bool ok = true;
    bool merging_shot = false;
    for (int attempt = 0; attempt < 3 && !merging_shot; ++attempt) {
        w.button("Cluster")->click();
        (void)QTest::qWaitFor(
            [&] { return !w.controller().busy() || w.progressBar()->value() > 0; }, 60000);
        if (w.controller().busy()) {
            ok = shoot(&w, QDir(out).filePath("kelp-merging.png"), 0);
            merging_shot = true;
        }
        if (!waitIdle(w)) return 1;
    }
    if (!merging_shot)
        std::fprintf(stderr, "kelp-screenshots: the merge ended before it could be photographed\n");
    w.button("C64 Reindex")->click();
    if (!waitIdle(w)) return 1;
    w.currentFrameSpin()->setValue(1);
    ok = shoot(&w, QDir(out).filePath("kelp-main.png")) && ok;

    w.button("Compress")->click();
    if (!waitIdle(w) || !QTest::qWaitFor([&] { return w.deltaWindow() != nullptr; }, 5000))
        return 1;
    kelp::DeltaWindow* d = w.deltaWindow();
    if (!QTest::qWaitForWindowExposed(d)) return 1;
    d->nextButton()->click();
    ok = shoot(d, QDir(out).filePath("kelp-delta.png")) && ok;
    d->backButton()->click();

    w.showCredits();
    if (!QTest::qWaitFor([&] { return w.aboutWindow() != nullptr; }, 5000)) return 1;
    kelp::AboutWindow* a = w.aboutWindow();
    if (!QTest::qWaitForWindowExposed(a)) return 1;
    ok = shoot(a, QDir(out).filePath("kelp-about.png")) && ok;
    a->okButton()->click();
    ui::setSeam(nullptr);
    return ok ? 0 : 1;
}
