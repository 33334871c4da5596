// Repaint timing of the Glint64 live view on an X server: a photograph in a
// plain window, the Glint64 window below it copying the region above, and
// per repaint the whole work the view does (grab from the X server, adjust,
// convert, draw and flush to the screen), plus the grab alone.
//
//   scripts/run-on-xvfb.sh build/bin/glint64_window_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

#include "glint64/window/commands.h"
#include "glint64/window/desktop_grab_source.h"
#include "glint64/window/glint_app.h"
#include "glint64/window/glint_view.h"
#include "glint64/window/main_frame.h"
#include "glint64/window/qt_profile.h"

namespace {

CGlintApp* g_app = nullptr;

void Repaint(benchmark::State& state, int mode, bool dithering) {
    CGlintView* view = g_app->MainFrame()->View();
    g_app->Settings().Mode = mode;
    g_app->Settings().Dithering = dithering;
    for (auto _ : state) {
        view->repaint();  // synchronous: grab, convert, draw and flush
        QCoreApplication::processEvents();
    }
}

void BM_RepaintHires(benchmark::State& s) { Repaint(s, ID_MODE_HIRES, true); }
void BM_RepaintMulticolour(benchmark::State& s) { Repaint(s, ID_MODE_MULTICOLOUR, true); }
void BM_RepaintMulticolourInterlaced(benchmark::State& s) {
    Repaint(s, ID_MODE_MULTICOLOUR_INTERLACED, true);
}
void BM_RepaintFli(benchmark::State& s) { Repaint(s, ID_MODE_FLI, true); }
void BM_RepaintFliInterlaced(benchmark::State& s) { Repaint(s, ID_MODE_FLI_INTERLACED, true); }
void BM_RepaintHiresCells(benchmark::State& s) { Repaint(s, ID_MODE_HIRES_CELLS, true); }
void BM_RepaintMulticolourCells(benchmark::State& s) {
    Repaint(s, ID_MODE_MULTICOLOUR_CELLS, true);
}
// FLI with perceptual matching, as the settings dialog sets it.
void BM_RepaintFliPerceptual(benchmark::State& s) {
    CGlintView* view = g_app->MainFrame()->View();
    CConversionChoices choices = view->Choices();
    choices.match = MatchRule::Perceptual;
    view->PutChoices(choices);
    Repaint(s, ID_MODE_FLI, true);
    choices.match = MatchRule::Classic;
    view->PutChoices(choices);
}
// What a save command adds in those modes: the same grab converted again
// with the best colour search.
void BM_SaveConversionMulticolourCells(benchmark::State& state) {
    CGlintView* view = g_app->MainFrame()->View();
    g_app->Settings().Mode = ID_MODE_MULTICOLOUR_CELLS;
    g_app->Settings().Dithering = true;
    view->repaint();
    for (auto _ : state) benchmark::DoNotOptimize(&view->PictureToSave());
}

void BM_GrabOnly(benchmark::State& state) {
    CDesktopGrabSource source;
    std::vector<std::uint8_t> dest(320 * 200 * 4);
    for (auto _ : state) {
        source.CopyRect(30, 30, 320, 200, dest.data(), 320 * 4);
        benchmark::DoNotOptimize(dest.data());
    }
}

// A drag: every repaint follows a one-pixel move of the window.
void BM_DragFliInterlaced(benchmark::State& state) {
    CMainFrame* frame = g_app->MainFrame();
    g_app->Settings().Mode = ID_MODE_FLI_INTERLACED;
    g_app->Settings().Dithering = true;
    const QPoint start = frame->pos();
    int step = 0;
    for (auto _ : state) {
        frame->move(start + QPoint(step++ & 15, 0));
        QCoreApplication::sendPostedEvents();
        frame->View()->repaint();
    }
    frame->move(start);
}

BENCHMARK(BM_GrabOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintHires)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintMulticolour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintMulticolourInterlaced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFli)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFliInterlaced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintHiresCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintMulticolourCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFliPerceptual)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveConversionMulticolourCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFliInterlaced)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QPixmap photo(QStringLiteral(GLINT64_BENCH_PHOTO));
    QLabel photoWindow;
    photoWindow.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    photoWindow.setPixmap(photo.scaledToWidth(400, Qt::SmoothTransformation));
    photoWindow.move(10, 10);
    photoWindow.show();
    if (!QTest::qWaitForWindowExposed(&photoWindow)) return 1;

    QTemporaryDir dir;
    CGlintApp glint(std::make_unique<CQtProfile>(dir.filePath(QStringLiteral("glint.ini"))));
    glint.InitInstance();
    const QPoint viewInFrame = glint.MainFrame()->View()->mapTo(glint.MainFrame(), QPoint(0, 0));
    glint.MainFrame()->move(QPoint(28, 30 + 246) - viewInFrame);
    if (!QTest::qWaitForWindowExposed(glint.MainFrame())) return 1;
    QTest::qWait(200);
    g_app = &glint;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
