// The Kelp window program driven through its windows on the offscreen
// platform. File dialogs and the question box are answered by a scripted
// seam; long steps run on the engine's job thread and are polled by the
// window's own timer, so the tests wait for them with bounded waits.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

#include "common/ui/ui_seam.h"
#include "common/version.h"
#include "kelp/engine/delta_coding.h"
#include "kelp/engine/levels.h"
#include "kelp/window/about_window.h"
#include "kelp/window/delta_window.h"
#include "kelp/window/kelp_window.h"
#include "kelp/window/picture_view.h"

using kelp::KelpWindow;

namespace {

constexpr int kJobWaitMs = 120000;

// Answers the file dialogs and the question box from a script and records
// what was asked.
class ScriptedSeam : public ui::Seam {
public:
    QStringList openAnswers;
    QStringList saveAnswers;
    bool answerYes = true;

    struct Asked {
        QString title;
        QString filter;
    };
    QList<Asked> dialogs;
    QStringList questions;  // "title|text"

    QString saveFileName(QWidget*, const QString& title, const QString&,
                         const QString& filter) override {
        dialogs.append({title, filter});
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    QString openFileName(QWidget*, const QString& title, const QString& filter) override {
        dialogs.append({title, filter});
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    bool question(QWidget*, const QString& title, const QString& text) override {
        questions.append(title + QLatin1Char('|') + text);
        return answerYes;
    }
    void message(QWidget*, QMessageBox::Icon, const QString&, const QString&) override {}
    void beep() override {}
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool run(const QString& program, const QStringList& args, const QString& cwd = QString()) {
    QProcess p;
    if (!cwd.isEmpty()) p.setWorkingDirectory(cwd);
    p.start(program, args);
    if (!p.waitForFinished(300000)) return false;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return false;
    }
    return true;
}

// A lossless clip of a moving test pattern, 320 x 200.
bool makeClip(const QString& path, int frames) {
    return run(QStringLiteral(KELP_TEST_FFMPEG),
               {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                "testsrc=size=320x200:rate=10", "-frames:v", QString::number(frames), "-c:v",
                "ffv1", path});
}

// The gadget of a window's client area with this text (button, check box,
// option, label or frame box title).
QWidget* gadget(QWidget* client, const QString& text) {
    for (QWidget* w : client->findChildren<QWidget*>()) {
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->text() == text) return w;
        if (auto* l = qobject_cast<QLabel*>(w); l && l->text() == text) return w;
        if (auto* g = qobject_cast<QGroupBox*>(w); g && g->title() == text) return w;
    }
    return nullptr;
}

bool waitIdle(KelpWindow& w) {
    return QTest::qWaitFor([&] { return !w.controller().busy(); }, kJobWaitMs);
}

// Fills frame slots 0 .. n-1 of both stores with noise, so that the long
// steps have real work.
void fillNoise(KelpWindow& w, int n) {
    std::vector<std::uint8_t> frame(kelp::kFramePixels);
    std::uint32_t x = 12345;
    for (int f = 0; f < n; ++f) {
        for (auto& v : frame) {
            x = x * 1103515245u + 12345u;
            v = std::uint8_t(x >> 16);
        }
        QVERIFY(w.controller().engine().store_frame(f, frame.data()));
    }
}

// A codebook of noise tiles: every block's nearest tile takes a real search,
// so a merge over many frames runs long enough to be watched and stopped.
void fillNoiseCodebook(KelpWindow& w) {
    std::vector<std::uint8_t> picture(kelp::kCodebookSide * kelp::kCodebookSide);
    std::uint32_t x = 777;
    for (auto& v : picture) {
        x = x * 1103515245u + 12345u;
        v = std::uint8_t(x >> 16);
    }
    QVERIFY(w.controller().engine().store_codebook(picture.data()));
}

}  // namespace

class KelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        seam_ = std::make_unique<ScriptedSeam>();
        ui::setSeam(seam_.get());
    }
    void cleanup() { ui::setSeam(nullptr); }

    void startUpState();
    void spinGadgets_data();
    void spinGadgets();
    void strengthRules_data();
    void strengthRules();
    void refusalsWithoutReindex();
    void jobHoldsBackCommands();
    void closingDuringJobIsPrompt();
    void exhaustiveQuestion();
    void loadFailuresAndCancels();
    void saveFailureIsReported();
    void bitmapsRenderAndReset();
    void saveCommands_data();
    void saveCommands();
    void nearestGreys();
    void streamSavesRunAsJobs();
    void workflowMatchesKelpEncode();
    void deltaWarningAndSaveMethod();
    void everyStepOpensWithItsLine();
    void aboutWindow();
    void helpNeedsNoDisplay();

private:
    std::unique_ptr<ScriptedSeam> seam_;
};

void KelpWindowTest::startUpState() {
    KelpWindow w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Kelp V3"));
    QCOMPARE(w.client()->size(), QSize(651, 604));
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Please Load Bitmap or AVI file"));
    QCOMPARE(w.statusLine()->geometry(), QRect(10, 508, 290, 16));
    QCOMPARE(w.statusLine()->textFormat(),
             Qt::PlainText);  // a file named "<b>clip.avi" stays as it is
    QCOMPARE(w.progressBar()->geometry(), QRect(0, 540, 650, 20));
    QCOMPARE(w.progressBar()->minimum(), 0);
    QCOMPARE(w.progressBar()->maximum(), 255);
    QCOMPARE(w.progressBar()->value(), 0);

    // Gadgets with a text: place, size and start state.
    struct Placed {
        const char* text;
        QRect rect;
        int checked;  // -1: not a check box
    };
    const Placed placed[] = {
        {"Reset", {340, 500, 60, 20}, -1},
        {"MStatic/Prune Val", {340, 294, 90, 20}, -1},
        {"MotionStatic", {570, 290, 70, 20}, -1},
        {"BSM/Prune", {570, 310, 70, 20}, -1},
        {"Cluster", {570, 330, 70, 20}, -1},
        {"C64 Reindex", {570, 350, 70, 20}, -1},
        {"Dither", {480, 290, 70, 20}, 1},
        {"Codebook Amount", {340, 324, 90, 20}, -1},
        {"Positive dither", {480, 310, 90, 20}, 0},
        {"Amount of Frames", {340, 354, 90, 20}, -1},
        {"Interlace", {480, 330, 70, 20}, 0},
        {"Hires", {480, 350, 70, 20}, 0},
        {"Nearest greys", {480, 370, 90, 20}, 0},
        {"Brute Search Mode", {340, 470, 130, 20}, 0},
        {"Dither Strength", {340, 444, 80, 20}, -1},
        {"Status log", {0, 490, 320, 40}, -1},
        {"Cluster Iterations", {340, 414, 80, 20}, -1},
        {"Current Frame", {340, 384, 80, 20}, -1},
        {"Compress", {410, 500, 60, 20}, -1},
    };
    for (const Placed& p : placed) {
        QWidget* g = gadget(w.client(), QString::fromLatin1(p.text));
        QVERIFY2(g, p.text);
        QCOMPARE(g->geometry(), p.rect);
        if (p.checked >= 0) QCOMPARE(qobject_cast<QCheckBox*>(g)->isChecked(), p.checked == 1);
        QVERIFY2(g->isEnabled(), p.text);
    }
    QWidget* box = gadget(w.client(), QString());  // the untitled frame box
    QVERIFY(box);
    QCOMPARE(box->geometry(), QRect(330, 280, 320, 250));

    // Pictures: the banner is the program's own 649 x 70 picture; the four
    // engine pictures start black.
    QCOMPARE(w.bannerView()->geometry(), QRect(1, 4, 660, 70));
    QCOMPARE(w.bannerView()->image().size(), QSize(649, 70));
    struct View {
        kelp::PictureView* view;
        QRect rect;
    };
    for (const View& v :
         {View{w.sourceView(), {0, 80, 320, 200}},
          View{w.reconstructionView(), {330, 80, 320, 200}}, View{w.c64View(), {0, 290, 320, 200}},
          View{w.codebookView(), {500, 390, 128, 128}}}) {
        QCOMPARE(v.view->geometry(), v.rect);
        QCOMPARE(v.view->image().size(), v.rect.size());
        QImage black(v.rect.size(), QImage::Format_RGB888);
        black.fill(Qt::black);
        QCOMPARE(v.view->image(), black);
    }

    // Menus and their items, in order.
    const QList<QAction*> menus = w.menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("File"));
    QCOMPARE(menus[1]->text(), QStringLiteral("About"));
    QStringList file;
    for (QAction* a : menus[0]->menu()->actions()) file << a->text();
    QCOMPARE(file, (QStringList{"Load AVI", "Load bitmap", "Load codebook", "Save Codebook",
                                "Save bitmap", "Save C64 Bitmap", "Save bitmapstream",
                                "Save C64 Bitmap Stream", "Save C64 Codebook", "Save C64 VQImage",
                                "Save C64 VQImage Stream", "Exit"}));
    QCOMPARE(menus[1]->menu()->actions().size(), 1);
    QCOMPARE(menus[1]->menu()->actions()[0]->text(), QStringLiteral("Credits"));
}

void KelpWindowTest::spinGadgets_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<int>("start");
    QTest::newRow("tolerance") << "tolerance" << QRect(430, 290, 40, 20) << 0 << 256 << 8;
    QTest::newRow("codebook amount") << "amount" << QRect(430, 320, 40, 20) << 2 << 256 << 256;
    QTest::newRow("amount of frames") << "frames" << QRect(430, 350, 40, 20) << 1 << 255 << 32;
    QTest::newRow("current frame") << "current" << QRect(430, 380, 40, 20) << 1 << 255 << 1;
    QTest::newRow("iterations") << "iterations" << QRect(430, 410, 40, 20) << 1 << 32 << 16;
    QTest::newRow("strength") << "strength" << QRect(430, 440, 40, 20) << 0 << 3 << 2;
}

void KelpWindowTest::spinGadgets() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(int, start);
    KelpWindow w;
    QSpinBox* s = name == "tolerance"    ? w.toleranceSpin()
                  : name == "amount"     ? w.amountSpin()
                  : name == "frames"     ? w.framesSpin()
                  : name == "current"    ? w.currentFrameSpin()
                  : name == "iterations" ? w.iterationsSpin()
                                         : w.strengthSpin();
    QCOMPARE(s->geometry(), rect);
    QCOMPARE(s->minimum(), lo);
    QCOMPARE(s->maximum(), hi);
    QCOMPARE(s->value(), start);
    QCOMPARE(s->text(), QString::number(start));
    // The text follows every change, and values outside the range are held
    // at its ends.
    s->setValue(hi + 1);
    QCOMPARE(s->text(), QString::number(hi));
    s->setValue(lo - 1);
    QCOMPARE(s->text(), QString::number(lo));
}

// Each row clicks the boxes in order ("H" Hires, "I" Interlace, "N" Nearest
// greys) and gives the strength after each click.
void KelpWindowTest::strengthRules_data() {
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QList<int>>("strengths");
    QTest::newRow("hires on, off") << "HH" << QList<int>{0, 2};
    QTest::newRow("interlace on, off") << "II" << QList<int>{0, 2};
    QTest::newRow("hires off while interlace on") << "IHH" << QList<int>{0, 0, 0};
    QTest::newRow("interlace off while hires on") << "HII" << QList<int>{0, 0, 0};
    QTest::newRow("both off again") << "HIHI" << QList<int>{0, 0, 0, 2};
    QTest::newRow("nearest on, off") << "NN" << QList<int>{0, 2};
    QTest::newRow("nearest off while hires on") << "HNN" << QList<int>{0, 0, 0};
    QTest::newRow("hires off while nearest on") << "NHH" << QList<int>{0, 0, 0};
}

void KelpWindowTest::strengthRules() {
    QFETCH(QString, clicks);
    QFETCH(QList<int>, strengths);
    KelpWindow w;
    w.show();
    w.strengthSpin()->setValue(3);
    for (int i = 0; i < clicks.size(); ++i) {
        QCheckBox* box = clicks[i] == 'H'   ? w.hiresBox()
                         : clicks[i] == 'I' ? w.interlaceBox()
                                            : w.nearestBox();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QCOMPARE(w.strengthSpin()->value(), strengths[i]);
        QCOMPARE(w.strengthSpin()->text(), QString::number(strengths[i]));
    }
    QCOMPARE(w.gadgetValues().settings.dither.strength, strengths.last());
    QCOMPARE(w.gadgetValues().settings.levels,
             w.nearestBox()->isChecked() ? kelp::Levels::Nearest : kelp::Levels::Classic);
}

void KelpWindowTest::refusalsWithoutReindex() {
    KelpWindow w;
    w.show();
    w.button("Compress")->click();
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Please Reindex data first!"));
    QVERIFY(!w.controller().busy());
    QVERIFY(!w.deltaWindow());

    for (const char* command :
         {"Save C64 Codebook", "Save C64 VQImage", "Save C64 VQImage Stream"}) {
        w.statusLine()->clear();
        w.action(QString::fromLatin1(command))->trigger();
        QCOMPARE(w.statusLine()->text(), QStringLiteral("Please Re-index data before saving"));
    }
    QVERIFY(seam_->dialogs.isEmpty());  // refused before any dialog
}

// While a centroid merge runs, every command that touches the stores is
// disabled; "Cluster" and "BSM/Prune" stay live but do nothing.
void KelpWindowTest::jobHoldsBackCommands() {
    KelpWindow w;
    w.show();
    fillNoise(w, 24);
    w.framesSpin()->setValue(24);
    w.iterationsSpin()->setValue(32);
    w.button("Cluster")->click();
    QVERIFY(w.controller().busy());
    QCOMPARE(w.controller().engine().job().kind.load(), std::int32_t(kelp::JobKind::CentroidMerge));

    const QStringList held = {"Reset", "MotionStatic", "C64 Reindex", "Compress"};
    for (const QString& b : held) QVERIFY2(!w.button(b)->isEnabled(), qPrintable(b));
    for (QWidget* g :
         {static_cast<QWidget*>(w.currentFrameSpin()), static_cast<QWidget*>(w.ditherBox()),
          static_cast<QWidget*>(w.positiveBox()), static_cast<QWidget*>(w.hiresBox()),
          static_cast<QWidget*>(w.interlaceBox()), static_cast<QWidget*>(w.strengthSpin()),
          static_cast<QWidget*>(w.nearestBox())})
        QVERIFY(!g->isEnabled());
    for (const char* a : {"Load AVI", "Load bitmap", "Load codebook", "Save Codebook",
                          "Save C64 Codebook", "Save C64 VQImage Stream"})
        QVERIFY2(!w.action(QString::fromLatin1(a))->isEnabled(), a);
    QVERIFY(w.action("Exit")->isEnabled());

    // A second "Cluster" or "BSM/Prune" does nothing, in either selection mode.
    QVERIFY(w.button("Cluster")->isEnabled());
    w.button("Cluster")->click();
    w.button("BSM/Prune")->click();
    w.bruteBox()->setChecked(true);
    w.button("BSM/Prune")->click();
    QVERIFY(seam_->questions.isEmpty());
    QCOMPARE(w.amountSpin()->value(), 256);
    QCOMPARE(w.controller().engine().job().kind.load(), std::int32_t(kelp::JobKind::CentroidMerge));

    // The timer shows the merge's progress while it runs.
    QTRY_VERIFY_WITH_TIMEOUT(
        w.statusLine()->text().startsWith("Centroid Merge. Frames 1 to 24 Iteration:"), 5000);

    QVERIFY(waitIdle(w));
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Centroid Merge complete"));
    QCOMPARE(w.progressBar()->value(), 0);
    for (const QString& b : held) QVERIFY2(w.button(b)->isEnabled(), qPrintable(b));
    QVERIFY(w.currentFrameSpin()->isEnabled());
    QVERIFY(w.ditherBox()->isEnabled());
    QVERIFY(w.action("Load AVI")->isEnabled());
}

// A long merge shows its passes and the changing reconstruction while it
// runs; closing the window stops it and closes promptly.
void KelpWindowTest::closingDuringJobIsPrompt() {
    KelpWindow w;
    w.show();
    fillNoise(w, 128);
    fillNoiseCodebook(w);
    w.framesSpin()->setValue(128);
    w.iterationsSpin()->setValue(32);
    w.controller().renderCurrent();
    const QImage before = w.reconstructionView()->image();
    w.button("Cluster")->click();
    QVERIFY(w.controller().busy());
    QTRY_VERIFY_WITH_TIMEOUT(
        w.statusLine()->text().startsWith("Centroid Merge. Frames 1 to 128 Iteration:") &&
            w.statusLine()->text() != "Centroid Merge. Frames 1 to 128 Iteration:0" &&
            w.reconstructionView()->image() != before && w.progressBar()->value() > 0,
        60000);
    // 33 passes over 48 frames of noise take far longer than one pass, so
    // the merge is still running here and the close must cut it short.
    QVERIFY(w.controller().busy());
    QElapsedTimer t;
    t.start();
    QVERIFY(w.close());
    QVERIFY(!w.controller().busy());
    QVERIFY(!w.controller().engine().busy());
    QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
}

void KelpWindowTest::exhaustiveQuestion() {
    KelpWindow w;
    w.show();
    fillNoise(w, 2);
    w.bruteBox()->setChecked(true);
    w.framesSpin()->setValue(9);
    seam_->answerYes = false;
    w.button("BSM/Prune")->click();
    QCOMPARE(
        seam_->questions,
        QStringList{QStringLiteral("Warning|This operation may take a very long time. Continue?")});
    QVERIFY(!w.controller().busy());

    // Up to 8 frames there is no question.
    seam_->questions.clear();
    w.framesSpin()->setValue(8);
    w.button("BSM/Prune")->click();
    QVERIFY(seam_->questions.isEmpty());
    QVERIFY(w.controller().busy());
    QVERIFY(waitIdle(w));
}

void KelpWindowTest::loadFailuresAndCancels() {
    QTemporaryDir dir;
    KelpWindow w;
    w.show();
    // A cancelled dialog loads nothing, but the render and the gadgets follow.
    w.action("Load bitmap")->trigger();
    QCOMPARE(seam_->dialogs.last().title, QStringLiteral("Choose an image"));
    QVERIFY(seam_->dialogs.last().filter.startsWith("BMP (*.bmp);;JPEG (*.jpg"));
    QVERIFY(waitIdle(w));
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Please Load Bitmap or AVI file"));

    // A file that is not a picture is reported in the status line.
    const QString junk = dir.filePath("junk.bmp");
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    for (const char* command : {"Load bitmap", "Load codebook", "Load AVI"}) {
        seam_->openAnswers << junk;
        w.action(QString::fromLatin1(command))->trigger();
        QVERIFY(waitIdle(w));
        QVERIFY2(w.statusLine()->text().contains("junk.bmp"), qPrintable(w.statusLine()->text()));
        QVERIFY2(!w.statusLine()->text().startsWith("Loaded"), qPrintable(w.statusLine()->text()));
    }
    QCOMPARE(seam_->dialogs.last().title, QStringLiteral("Open AVI File"));
    QVERIFY(seam_->dialogs.last().filter.contains("*.avi"));
    QVERIFY(seam_->dialogs.last().filter.endsWith("All files (*)"));
}

// A file that cannot be written is reported instead of the success text.
void KelpWindowTest::saveFailureIsReported() {
    QTemporaryDir dir;
    KelpWindow w;
    w.show();
    const QString missing = dir.filePath("no-such-folder/cb");
    seam_->saveAnswers << missing;
    w.action("Save Codebook")->trigger();
    QCOMPARE(seam_->dialogs.last().title,
             QStringLiteral("Choose Location to Save codebook bitmap"));
    QCOMPARE(seam_->dialogs.last().filter, QStringLiteral("BMP (*.bmp);;all files (*.*)"));
    QVERIFY2(w.statusLine()->text().startsWith("Could not write " + missing + ".bmp"),
             qPrintable(w.statusLine()->text()));

    // Written for real: name + ".bmp", even when the name ends with it.
    seam_->saveAnswers << dir.filePath("cb.bmp");
    w.action("Save Codebook")->trigger();
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Saved codebook bitmap"));
    QVERIFY(QFile::exists(dir.filePath("cb.bmp.bmp")));
}

// Pictures loaded into two slots; "Current Frame" shows each, the pictures
// are the engine's own; "Reset" after a reindex brings the loaded frame and
// the (never loaded, so black) codebook back and enables the dither gadgets.
void KelpWindowTest::bitmapsRenderAndReset() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.bmp");
    const QString b = dir.filePath("b.bmp");
    QImage img(320, 200, QImage::Format_RGB888);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) img.setPixelColor(x, y, QColor(x * 255 / 319, y, 90));
    QVERIFY(img.save(a));
    img.fill(QColor(200, 200, 200));
    QVERIFY(img.save(b));

    KelpWindow w;
    w.show();
    seam_->openAnswers << a << b;
    w.action("Load bitmap")->trigger();
    QVERIFY(waitIdle(w));
    QCOMPARE(w.statusLine()->text(), "Loaded " + a + " to frame 0");
    w.currentFrameSpin()->setValue(2);
    w.action("Load bitmap")->trigger();
    QVERIFY(waitIdle(w));
    QCOMPARE(w.statusLine()->text(), "Loaded " + b + " to frame 1");
    QCOMPARE(w.sourceView()->image().pixelColor(5, 5), QColor(200, 200, 200));

    w.currentFrameSpin()->setValue(1);  // renders frame 0
    const QImage source = w.sourceView()->image();
    QCOMPARE(source.pixelColor(319, 0), QColor(115, 115, 115));  // (255 + 0 + 90) / 3
    const std::vector<std::uint8_t> grey =
        w.controller().engine().snapshot_picture(kelp::Picture::Source);
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; x += 5)
            QCOMPARE(source.pixelColor(x, y).red(), int(grey[y * 320 + x]));

    w.framesSpin()->setValue(2);
    w.button("BSM/Prune")->click();
    QVERIFY(waitIdle(w));
    w.button("C64 Reindex")->click();
    QVERIFY(waitIdle(w));
    QVERIFY(!w.ditherBox()->isEnabled());
    QVERIFY(w.sourceView()->image() != source);  // the frame now holds output levels

    w.button("Reset")->click();
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Transfer complete"));
    QCOMPARE(w.sourceView()->image(), source);
    QImage black(128, 128, QImage::Format_RGB888);
    black.fill(Qt::black);
    QCOMPARE(w.codebookView()->image(), black);
    for (QWidget* g :
         {static_cast<QWidget*>(w.ditherBox()), static_cast<QWidget*>(w.positiveBox()),
          static_cast<QWidget*>(w.hiresBox()), static_cast<QWidget*>(w.interlaceBox()),
          static_cast<QWidget*>(w.strengthSpin()), static_cast<QWidget*>(w.nearestBox())})
        QVERIFY(g->isEnabled());
    QVERIFY(!w.ditherBox()->isChecked());  // stays as reindexing left it
    w.button("Compress")->click();
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Please Reindex data first!"));
}

// Each save command of the "File" menu: its dialog, the files it writes
// (the extension appended to the name as chosen) and its status line, on two
// reindexed frames.
void KelpWindowTest::saveCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("bmp");
    QTest::addColumn<QStringList>("files");  // with their sizes, "name:size"
    QTest::addColumn<QString>("status");
    const QString bmp320 = QString::number(54 + 320 * 200 * 3);
    const QString bmp128 = QString::number(54 + 128 * 128 * 3);
    QTest::newRow("codebook bitmap") << "Save Codebook"
                                     << "Choose Location to Save codebook bitmap" << true
                                     << QStringList{"out.bmp:" + bmp128} << "Saved codebook bitmap";
    QTest::newRow("bitmap") << "Save bitmap"
                            << "Choose Location to save semi-processed bitmap preview" << true
                            << QStringList{"out.bmp:" + bmp320} << "Saved preview bitmap";
    QTest::newRow("c64 bitmap") << "Save C64 Bitmap"
                                << "Choose Location to save C64 Bitmap preview" << true
                                << QStringList{"out.bmp:" + bmp320} << "Saved C64 preview bitmap";
    QTest::newRow("bitmap stream")
        << "Save bitmapstream"
        << "Choose Location to save semi-processed Bitmap stream preview" << true
        << QStringList{"out.1.bmp:" + bmp320, "out.2.bmp:" + bmp320}
        << "Saved preview bitmap stream";
    QTest::newRow("c64 bitmap stream")
        << "Save C64 Bitmap Stream"
        << "Choose Location to save semi-processed c64 stream preview" << true
        << QStringList{"out.1.bmp:" + bmp320, "out.2.bmp:" + bmp320}
        << "Saved 2 c64 preview bitmap stream";
    QTest::newRow("c64 codebook") << "Save C64 Codebook"
                                  << "Choose Location to save C64 raw codebook" << false
                                  << QStringList{"out.raw:2048"} << "Saved Hires codebook";
    QTest::newRow("vq table") << "Save C64 VQImage"
                              << "Choose Location to save C64 raw VQ table" << false
                              << QStringList{"out.raw:1024"} << "Saved VQ frame";
    QTest::newRow("vq stream") << "Save C64 VQImage Stream"
                               << "Choose Location to save C64 raw VQ table stream" << false
                               << QStringList{"out.raw:2048"} << "Saved 2 VQ frames";
}

// "Nearest greys": the C64 picture shows only the greys reindexing chose,
// and "Save C64 Codebook" writes their colours beside the raw codebook.
void KelpWindowTest::nearestGreys() {
    QTemporaryDir dir;
    const QString picture = dir.filePath("p.bmp");
    QImage img(320, 200, QImage::Format_RGB888);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            img.setPixelColor(x, y, QColor(x * 255 / 319, x * 255 / 319, x * 255 / 319));
    QVERIFY(img.save(picture));

    KelpWindow w;
    w.show();
    w.framesSpin()->setValue(1);
    seam_->openAnswers << picture;
    w.action("Load bitmap")->trigger();
    QVERIFY(waitIdle(w));
    w.nearestBox()->setChecked(true);
    QCOMPARE(w.strengthSpin()->value(), 0);
    w.button("BSM/Prune")->click();
    QVERIFY(waitIdle(w));
    w.button("C64 Reindex")->click();
    QVERIFY(waitIdle(w));
    QVERIFY(!w.nearestBox()->isEnabled());

    seam_->saveAnswers << dir.filePath("out");
    w.action("Save C64 Codebook")->trigger();
    QVERIFY(waitIdle(w));
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Saved MCol codebook"));
    QCOMPARE(readAll(dir.filePath("out.raw")).size(), 2048);
    const QByteArray colours = readAll(dir.filePath("out.colours.raw"));
    QCOMPARE(colours.size(), 4);
    // The ramp runs from black to white: both are among the greys.
    QSet<int> greys;
    for (char c : colours) {
        int grey = -1;
        for (int g : {0, 68, 108, 149, 255})
            if (kelp::grey_colour(g) == c) grey = g;
        QVERIFY2(grey >= 0, "a C64 grey");
        greys.insert(grey);
    }
    QVERIFY(greys.contains(0));
    QVERIFY(greys.contains(255));
    const QImage c64 = w.c64View()->image().convertToFormat(QImage::Format_RGB888);
    QSet<int> shown;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) shown.insert(qRed(c64.pixel(x, y)));
    QCOMPARE(shown, greys);
}

void KelpWindowTest::saveCommands() {
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(bool, bmp);
    QFETCH(QStringList, files);
    QFETCH(QString, status);
    QTemporaryDir dir;
    const QString picture = dir.filePath("p.bmp");
    QImage img(320, 200, QImage::Format_RGB888);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) img.setPixelColor(x, y, QColor(x * 255 / 319, y, 0));
    QVERIFY(img.save(picture));

    KelpWindow w;
    w.show();
    w.framesSpin()->setValue(2);
    seam_->openAnswers << picture << picture;
    w.action("Load bitmap")->trigger();
    QVERIFY(waitIdle(w));
    w.currentFrameSpin()->setValue(2);
    w.action("Load bitmap")->trigger();
    QVERIFY(waitIdle(w));
    w.currentFrameSpin()->setValue(1);
    w.hiresBox()->setChecked(true);
    w.button("BSM/Prune")->click();
    QVERIFY(waitIdle(w));
    w.button("C64 Reindex")->click();
    QVERIFY(waitIdle(w));

    seam_->dialogs.clear();
    seam_->saveAnswers << dir.filePath("out");
    w.action(command)->trigger();
    QVERIFY(waitIdle(w));
    QCOMPARE(seam_->dialogs.size(), 1);
    QCOMPARE(seam_->dialogs[0].title, title);
    QCOMPARE(seam_->dialogs[0].filter, bmp ? QStringLiteral("BMP (*.bmp);;all files (*.*)")
                                           : QStringLiteral("RAW (*.raw);;all files (*.*)"));
    QCOMPARE(w.statusLine()->text(), status);
    for (const QString& f : files) {
        const QStringList nameSize = f.split(':');
        QCOMPARE(readAll(dir.filePath(nameSize[0])).size(), nameSize[1].toLongLong());
    }

    // A cancelled dialog writes nothing and shows nothing.
    w.statusLine()->setText("before");
    const auto before = QDir(dir.path()).entryList(QDir::Files).size();
    w.action(command)->trigger();
    QCOMPARE(w.statusLine()->text(), QStringLiteral("before"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), before);
}

// The picture and VQ streams render and write N frames: they run as jobs,
// with the commands held back and the progress bar moving, and their line
// shows when they end.
void KelpWindowTest::streamSavesRunAsJobs() {
    constexpr int kFrames = 200;
    QTemporaryDir dir;
    KelpWindow w;
    w.show();
    fillNoise(w, kFrames);
    w.framesSpin()->setValue(kFrames);
    w.button("C64 Reindex")->click();
    QVERIFY(waitIdle(w));

    int maxBar = 0;
    QObject::connect(w.progressBar(), &QProgressBar::valueChanged, w.progressBar(),
                     [&maxBar](int v) { maxBar = std::max(maxBar, v); });
    struct Stream {
        const char* command;
        const char* first;  // first file written
        const char* status;
    };
    for (const Stream& st :
         {Stream{"Save bitmapstream", "s.1.bmp", "Saved preview bitmap stream"},
          Stream{"Save C64 Bitmap Stream", "c.1.bmp", "Saved 200 c64 preview bitmap stream"},
          Stream{"Save C64 VQImage Stream", "v.raw", "Saved 200 VQ frames"}}) {
        seam_->saveAnswers << dir.filePath(QString::fromLatin1(st.first).section('.', 0, 0));
        maxBar = 0;
        w.action(QString::fromLatin1(st.command))->trigger();
        QVERIFY2(w.controller().busy(), st.command);
        QVERIFY(!w.action("Save bitmap")->isEnabled());
        QVERIFY(!w.button("Reset")->isEnabled());
        QVERIFY(waitIdle(w));
        QCOMPARE(w.statusLine()->text(), QString::fromLatin1(st.status));
        QVERIFY2(maxBar > 0, st.command);
        QCOMPARE(w.progressBar()->value(), 0);
        QVERIFY(w.action("Save bitmap")->isEnabled());
        QVERIFY(QFile::exists(dir.filePath(QString::fromLatin1(st.first))));
    }
    QVERIFY(QFile::exists(dir.filePath("s.200.bmp")));
    QCOMPARE(readAll(dir.filePath("v.raw")).size(), kFrames * 1024);
}

// A quick step can end before the first poll; the status lines still hold
// its opening line, once, each time.
void KelpWindowTest::everyStepOpensWithItsLine() {
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mkv");
    QVERIFY(makeClip(clip, 4));
    KelpWindow w;
    w.show();
    w.framesSpin()->setValue(4);
    QSignalSpy lines(&w.controller(), &kelp::KelpController::statusChanged);
    for (int run = 0; run < 4; ++run) {
        lines.clear();
        seam_->openAnswers << clip;
        w.action("Load AVI")->trigger();
        QVERIFY(waitIdle(w));
        w.button("BSM/Prune")->click();  // threshold selection
        QVERIFY(waitIdle(w));
        QStringList shown;
        for (const QList<QVariant>& l : lines) shown << l.at(0).toString();
        const QString opening[] = {
            "Loading " + clip + " from 0 to 3",
            QStringLiteral("Performing Codebook selection with threshold value:") +
                QString::number(w.toleranceSpin()->value())};
        for (const QString& line : opening)
            QVERIFY2(shown.count(line) == 1, qPrintable(shown.join(" | ")));
    }
}

// The whole workflow through the window: load a clip, threshold selection,
// a short exhaustive selection and a short merge, reindex, save every raw
// file and the delta files; the bytes equal what kelp-encode writes for the
// same steps (an exhaustive selection starts from a cleared codebook, so the
// threshold selection before it leaves no trace).
void KelpWindowTest::workflowMatchesKelpEncode() {
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mkv");
    QVERIFY(makeClip(clip, 6));
    constexpr int kFrames = 4;
    QVERIFY(run(QStringLiteral(KELP_TEST_ENCODER),
                {"--quiet", "-n", QString::number(kFrames), "--exhaustive", "-i", "2", "-o",
                 dir.filePath("enc"), clip}));

    KelpWindow w;
    w.show();
    w.framesSpin()->setValue(kFrames);
    w.iterationsSpin()->setValue(2);
    seam_->openAnswers << clip;
    w.action("Load AVI")->trigger();
    QVERIFY(waitIdle(w));
    QCOMPARE(w.statusLine()->text(), "Loaded " + clip + " from 1 To " + QString::number(kFrames));
    QVERIFY(w.sourceView()->image() != QImage());

    w.amountSpin()->setValue(100);
    w.button("BSM/Prune")->click();  // threshold
    QCOMPARE(w.amountSpin()->value(), 256);
    QVERIFY(waitIdle(w));
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Codebook selection complete."));

    w.bruteBox()->setChecked(true);
    w.button("BSM/Prune")->click();  // exhaustive, polled every 100 ms
    QVERIFY(w.controller().busy());
    QVERIFY(waitIdle(w));
    QVERIFY2(w.statusLine()->text().startsWith("Amount of Blocks left:"),
             qPrintable(w.statusLine()->text()));

    w.button("Cluster")->click();  // polled every 500 ms
    QVERIFY(w.controller().busy());
    QVERIFY(waitIdle(w));
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Centroid Merge complete"));

    w.button("C64 Reindex")->click();
    QVERIFY(waitIdle(w));
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Reindexed to C64 image"));
    QVERIFY(!w.ditherBox()->isChecked());
    for (QWidget* g :
         {static_cast<QWidget*>(w.ditherBox()), static_cast<QWidget*>(w.positiveBox()),
          static_cast<QWidget*>(w.hiresBox()), static_cast<QWidget*>(w.interlaceBox()),
          static_cast<QWidget*>(w.strengthSpin()), static_cast<QWidget*>(w.nearestBox())})
        QVERIFY(!g->isEnabled());

    seam_->saveAnswers << dir.filePath("cb");
    w.action("Save C64 Codebook")->trigger();
    QCOMPARE(seam_->dialogs.last().title,
             QStringLiteral("Choose Location to save C64 raw codebook"));
    QCOMPARE(seam_->dialogs.last().filter, QStringLiteral("RAW (*.raw);;all files (*.*)"));
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Saved MCol codebook"));
    QCOMPARE(readAll(dir.filePath("cb.raw")), readAll(dir.filePath("enc/codebook.raw")));

    seam_->saveAnswers << dir.filePath("vq");
    w.action("Save C64 VQImage Stream")->trigger();
    QVERIFY(waitIdle(w));
    QCOMPARE(w.statusLine()->text(), "Saved " + QString::number(kFrames) + " VQ frames");
    const QByteArray stream = readAll(dir.filePath("enc/vqtables.raw"));
    QCOMPARE(stream.size(), kFrames * 1024);
    QCOMPARE(readAll(dir.filePath("vq.raw")), stream);

    seam_->saveAnswers << dir.filePath("one");
    w.action("Save C64 VQImage")->trigger();
    QCOMPARE(w.statusLine()->text(), QStringLiteral("Saved VQ frame"));
    QCOMPARE(readAll(dir.filePath("one.raw")), stream.left(1024));  // frame c is rendered last

    // The Delta Compresser.
    w.button("Compress")->click();
    QVERIFY(waitIdle(w));
    QTRY_VERIFY(w.deltaWindow());
    kelp::DeltaWindow* d = w.deltaWindow();
    QVERIFY(d->isVisible());
    QVERIFY(d->isModal());
    QCOMPARE(d->windowTitle(), QStringLiteral("Delta Compresser"));
    QCOMPARE(d->size(), QSize(670, 370));
    QVERIFY(d->dbrleOption()->isChecked());
    QVERIFY(!d->xyDeltaOption()->isChecked());
    QCOMPARE(d->methodCombo()->currentText(), QStringLiteral("X4 Tile BRLE"));
    QCOMPARE(d->totalFramesValue()->text(), QString::number(kFrames));
    QCOMPARE(d->shownFrame(), 0);

    // Navigation is held at both ends.
    d->previousButton()->click();
    QCOMPARE(d->shownFrame(), 0);
    for (int i = 0; i < kFrames + 2; ++i) d->nextButton()->click();
    QCOMPARE(d->shownFrame(), kFrames - 1);
    for (int i = 0; i < kFrames + 2; ++i) d->previousButton()->click();
    QCOMPARE(d->shownFrame(), 0);

    // Sizes of every method against the engine's own coder.
    kelp::Engine& e = w.controller().engine();
    auto expectSizes = [&](kelp::DeltaMethod m) {
        std::vector<std::uint8_t> out(kelp::kMaxEncodedFrame);
        int total = 0;
        std::vector<int> sizes;
        for (int i = 0; i < kFrames; ++i) {
            sizes.push_back(
                kelp::encode_frame(m, e.delta_map(i), e.frame_index_map(i), out.data()));
            total += sizes.back();
        }
        for (int i = 0; i < kFrames; ++i) {
            QCOMPARE(d->frameSizeValue()->text(), QString::number(sizes[i]));
            QCOMPARE(d->totalSizeValue()->text(), QString::number(total));
            d->nextButton()->click();
        }
        for (int i = 0; i < kFrames; ++i) d->previousButton()->click();
    };
    expectSizes(kelp::DeltaMethod::X4TileBrle);
    // A change of method codes the frames again as a job.
    d->xyDeltaOption()->click();
    QVERIFY(!d->methodCombo()->isEnabled());
    QVERIFY(waitIdle(w));
    QVERIFY(!d->methodCombo()->isEnabled());
    expectSizes(kelp::DeltaMethod::XyDelta);
    d->dbrleOption()->click();
    QVERIFY(waitIdle(w));
    QVERIFY(d->methodCombo()->isEnabled());
    const kelp::DeltaMethod combo[] = {kelp::DeltaMethod::X2TileBrle, kelp::DeltaMethod::X4TileBrle,
                                       kelp::DeltaMethod::X8TileBrle,
                                       kelp::DeltaMethod::UncompDelta};
    for (int item = 0; item < 4; ++item) {
        d->methodCombo()->setCurrentIndex(item);
        emit d->methodCombo()->activated(item);
        QVERIFY(waitIdle(w));
        expectSizes(combo[item]);
    }

    // The delta picture: unchanged blocks pure blue, the first frame has none.
    d->methodCombo()->setCurrentIndex(1);
    emit d->methodCombo()->activated(1);
    QVERIFY(waitIdle(w));
    const QImage first = d->deltaPicture()->image();
    QCOMPARE(first, d->framePicture()->image());
    d->nextButton()->click();
    const QImage second = d->deltaPicture()->image();
    int blue = 0;
    for (int b = 0; b < kelp::kBlocks; ++b) {
        const bool unchanged = e.delta_map(1)[b] == kelp::kUnchangedMarker;
        const QColor c = second.pixelColor((b % 40) * 8 + 3, (b / 40) * 8 + 3);
        if (unchanged) {
            QCOMPARE(c, QColor(0, 0, 255));
            ++blue;
        }
    }
    QVERIFY(blue > 0);  // the test pattern keeps most of its blocks

    // "Save data" writes M files of the sizes shown, equal to kelp-encode's.
    // The files are written as a job, with the window's gadgets held back.
    seam_->saveAnswers << dir.filePath("delta");
    d->saveButton()->click();
    QCOMPARE(seam_->dialogs.last().title,
             QStringLiteral("Choose Location to save multiple semi-compressed vq data"));
    QVERIFY(w.controller().busy());
    QVERIFY(!d->backButton()->isEnabled());
    QVERIFY(!d->methodCombo()->isEnabled());
    QVERIFY(waitIdle(w));
    QVERIFY(d->backButton()->isEnabled());
    QVERIFY(d->methodCombo()->isEnabled());
    for (int i = 1; i <= kFrames; ++i) {
        const QString name = QStringLiteral("delta%1.raw").arg(i);
        QCOMPARE(readAll(dir.filePath(name)).size(), qsizetype(e.frame_size(i - 1)));
        QCOMPARE(readAll(dir.filePath(name)), readAll(dir.filePath("enc/" + name)));
    }

    // The close box does nothing; only "Back to Kelp" returns.
    QVERIFY(!d->close());
    QVERIFY(d->isVisible());
    QTest::keyClick(d, Qt::Key_Escape);
    QVERIFY(d->isVisible());
    d->backButton()->click();
    QVERIFY(!d->isVisible());
    QTRY_VERIFY(!w.deltaWindow());
}

// Uncomp Delta writes 255 for an unchanged block: the Delta Compresser says
// how many blocks change to tile 255 while that method is shown, and "Save
// data" writes the frames coded with the method shown, whatever coding the
// engine ran last.
void KelpWindowTest::deltaWarningAndSaveMethod() {
    QTemporaryDir dir;
    KelpWindow w;
    w.show();
    kelp::Engine& e = w.controller().engine();
    // 256 distinct hires tiles: row 0 spells the tile number, tile 255 is white.
    std::vector<std::uint8_t> codebook(kelp::kCodebookValues, 0);
    QVERIFY(e.store_codebook(codebook.data()));
    for (int t = 0; t < kelp::kTiles; ++t) {
        kelp::Block blk{};
        for (int i = 0; i < 64; ++i) blk[i] = t == 255 || (i < 8 && ((t >> i) & 1)) ? 255 : 0;
        e.codebook().write_tile(t, blk);
    }
    // White, white, black, white: frames 0 and 3 change every block to tile 255.
    const int shade[] = {255, 255, 0, 255};
    for (int f = 0; f < 4; ++f) {
        const std::vector<std::uint8_t> frame(kelp::kFramePixels, std::uint8_t(shade[f]));
        QVERIFY(e.store_frame(f, frame.data()));
    }
    w.framesSpin()->setValue(4);
    w.ditherBox()->setChecked(false);
    w.hiresBox()->setChecked(true);
    w.button("C64 Reindex")->click();
    QVERIFY(waitIdle(w));
    w.button("Compress")->click();
    QVERIFY(waitIdle(w));
    QTRY_VERIFY(w.deltaWindow());
    kelp::DeltaWindow* d = w.deltaWindow();
    QVERIFY(d->warningLine()->text().isEmpty());  // X4 Tile BRLE loses nothing

    const char* const lost =
        "Warning: 2000 blocks change to tile 255, which Uncomp Delta cannot tell from an unchanged "
        "block; keep "
        "the Codebook Amount at 255 or less";
    const struct {
        int item;
        kelp::DeltaMethod method;
        const char* warning;
    } cases[] = {
        {3, kelp::DeltaMethod::UncompDelta, lost},
        {0, kelp::DeltaMethod::X2TileBrle, ""},
        {3, kelp::DeltaMethod::UncompDelta, lost},
    };
    for (const auto& c : cases) {
        d->methodCombo()->setCurrentIndex(c.item);
        emit d->methodCombo()->activated(c.item);
        QVERIFY(waitIdle(w));
        QCOMPARE(d->method(), c.method);
        QCOMPARE(d->warningLine()->text(), QString::fromLatin1(c.warning));
    }
    // Stepping through the frames codes nothing again.
    d->nextButton()->click();
    QVERIFY(!w.controller().busy());
    QCOMPARE(d->shownFrame(), 1);

    // The engine's last coding is XY Delta; the window shows Uncomp Delta.
    std::vector<std::vector<std::uint8_t>> uncomp;
    for (int i = 0; i < 4; ++i)
        uncomp.emplace_back(e.encoded_frame(i), e.encoded_frame(i) + e.frame_size(i));
    QVERIFY(e.encode_all(kelp::DeltaMethod::XyDelta));
    seam_->saveAnswers << dir.filePath("delta");
    d->saveButton()->click();
    QVERIFY(waitIdle(w));
    for (int i = 0; i < 4; ++i) {
        const QByteArray bytes = readAll(dir.filePath(QStringLiteral("delta%1.raw").arg(i + 1)));
        QCOMPARE(bytes, QByteArray(reinterpret_cast<const char*>(uncomp[i].data()),
                                   qsizetype(uncomp[i].size())));
    }
    d->backButton()->click();
    QTRY_VERIFY(!w.deltaWindow());
}

void KelpWindowTest::aboutWindow() {
    KelpWindow w;
    w.show();
    w.action("Credits")->trigger();
    kelp::AboutWindow* a = w.aboutWindow();
    QVERIFY(a);
    QVERIFY(a->isVisible());
    QVERIFY(a->isModal());
    QCOMPARE(a->windowTitle(), QStringLiteral("About"));
    QCOMPARE(a->size(), QSize(200, 200));
    QCOMPARE(a->okButton()->geometry(), QRect(50, 160, 100, 20));
    auto* picture = a->findChild<kelp::PictureView*>();
    QVERIFY(picture);
    QCOMPARE(picture->geometry(), QRect(10, 10, 180, 140));
    QCOMPARE(picture->image().size(), QSize(180, 140));
    QVERIFY(!a->close());
    QTest::keyClick(a, Qt::Key_Escape);
    QVERIFY(a->isVisible());
    a->okButton()->click();
    QVERIFY(!a->isVisible());
    QTRY_VERIFY(!w.aboutWindow());
}

// --help and --version answer on a machine without a display.
void KelpWindowTest::helpNeedsNoDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(v));
    struct Case {
        const char* arg;
        const char* expected;
    };
    const std::string version = std::string("kelp ") + common::toolkit_version();
    for (const Case& c : {Case{"--help", "Usage:"}, Case{"-h", "kelp-encode"},
                          Case{"--version", version.c_str()}}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KELP_TEST_PROGRAM), {QString::fromLatin1(c.arg)});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(p.readAllStandardOutput().contains(c.expected), c.arg);
    }
}

QTEST_MAIN(KelpWindowTest)
#include "kelp_window_test.moc"
