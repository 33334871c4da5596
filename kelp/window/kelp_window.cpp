/*
 * Builds the Kelp main window from hand-placed gadgets and routes what the user does to the single
 * KelpController it owns. The controller does not receive settings as they change; it pulls them
 * through the gadget reader, which reads every spin box and check box in gadgetValues. It reports
 * back through signals that set the status line, the progress bar, the four pictures and the
 * enabled state of commands. Menu and button commands ask for file names through ui::seam() and
 * then pass them to the controller. The About and Delta windows live in QPointers, so a second
 * request while one is open does nothing.
 */
#include "kelp/window/kelp_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include "common/ui/ui_seam.h"
#include "kelp/app/status_texts.h"
#include "kelp/window/about_window.h"
#include "kelp/window/delta_window.h"
#include "kelp/window/gadget_font.h"
#include "kelp/window/kelp_pictures.h"
#include "kelp/window/picture_view.h"

namespace kelp {

namespace {

// Size of the central client widget only; the constructor adds the menu bar height, so the window
// is 651 wide and 604 plus the menu bar high.
constexpr int kClientWidth = 651;
constexpr int kClientHeight = 604;

// askSave picks this filter for the preview pictures and streams, and kRawFilter for the C64 raw
// outputs.
const char* const kBmpFilter = "BMP (*.bmp);;all files (*.*)";
const char* const kRawFilter = "RAW (*.raw);;all files (*.*)";
// Shared by the "Load bitmap" and "Load codebook" commands.
const char* const kImageFilter = "BMP (*.bmp);;JPEG (*.jpg *.jpeg);;PNG (*.png);;All files (*.*)";
// Common video files first; anything else FFmpeg reads through "All files".
const char* const kVideoFilter =
    "Video (*.avi *.mp4 *.mkv *.mov *.webm *.m4v *.mpg *.mpeg *.wmv *.flv *.gif);;All files (*)";

// Returns the same pointer it was given, so a gadget can be created, positioned and stored in one
// expression.
template <typename W>
W* place(W* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
    return w;
}

// A gadget for one settings field, showing the value + `shown_from` (the
// current frame shows c + 1).
QSpinBox* spin(QWidget* parent, int x, int y, const FieldLimits& f, int shown_from = 0) {
    // With shown_from 1 and limits 0..N, starting at 0, the box shows 1..N+1 and starts at 1;
    // gadgetValues subtracts the same 1 again.
    auto* s = place(new QSpinBox(parent), x, y, 40, 20);
    s->setRange(f.min + shown_from, f.max + shown_from);
    s->setValue(f.initial + shown_from);
    s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return s;
}

// Every check box is 20 high; only the width varies.
QCheckBox* check(QWidget* parent, const char* text, int x, int y, int width, bool on) {
    auto* c = place(new QCheckBox(QString::fromLatin1(text), parent), x, y, width, 20);
    c->setChecked(on);
    return c;
}

// The label is not stored because nothing reads or changes it after it is created.
void text(QWidget* parent, const char* t, int x, int y, int width) {
    place(new QLabel(QString::fromLatin1(t), parent), x, y, width, 20);
}

}  // namespace

// The font is set before the gadgets are built so that every child inherits it. The gadgets must
// exist before the connects below, because those connects use status_, progress_, dither_ and
// amount_ as receivers.
KelpWindow::KelpWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Kelp V3"));
    setFont(gadgetFont());
    buildGadgets();
    buildMenus();

    // The controller calls this whenever it needs the settings, so the spin boxes and check boxes
    // stay the only place those values are kept.
    controller_.setGadgetReader([this] { return gadgetValues(); });
    connect(&controller_, &KelpController::statusChanged, status_, &QLabel::setText);
    connect(&controller_, &KelpController::progressChanged, progress_, &QProgressBar::setValue);
    connect(&controller_, &KelpController::picturesChanged, this, &KelpWindow::refreshPictures);
    connect(&controller_, &KelpController::busyChanged, this, [this] { updateEnabled(); });
    connect(&controller_, &KelpController::ditherGadgetsEnabled, this, [this](bool on) {
        dither_gadgets_enabled_ = on;
        updateEnabled();
    });
    connect(&controller_, &KelpController::ditherSwitchedOff, this, [this] {
        // Blocked so that unticking the box does not emit toggled, which would start a re-render
        // through the render lambda.
        const QSignalBlocker block(dither_);
        dither_->setChecked(false);
    });
    // Not blocked: setValue emits valueChanged, which sends the same value back through
    // controller_.setCodebookAmount.
    connect(&controller_, &KelpController::codebookAmountSet, this,
            [this](int v) { amount_->setValue(v); });
    connect(&controller_, &KelpController::compressReady, this, &KelpWindow::openDeltaWindow);

    // The status line and pictures are filled before the window is first shown, so it never
    // appears empty.
    status_->setText(QString::fromLatin1(kStartText));
    refreshPictures();

    setCentralWidget(client_);
    // The client area is the central widget; the menu bar comes on top of it.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    // Centres the outer frame, not just the client area, on the usable part of the primary screen;
    // without a primary screen the window stays where Qt put it.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

// Also stopped here, not only in closeEvent, so a window destroyed without being closed still
// stops the controller's work.
KelpWindow::~KelpWindow() { controller_.stop(); }

void KelpWindow::buildGadgets() {
    // Made the central widget only in the constructor, after all gadgets are placed on it.
    client_ = new QWidget(this);
    client_->setMinimumSize(kClientWidth, kClientHeight);
    QWidget* w = client_;

    // Frame boxes first, so the gadgets inside them lie on top.
    place(new QGroupBox(w), 330, 280, 320, 250);
    // This box frames status_, which is placed inside it at 10, 508.
    place(new QGroupBox(QStringLiteral("Status log"), w), 0, 490, 320, 40);

    banner_ = place(new PictureView(w), 1, 4, 660, 70);
    banner_->setImage(titleBanner());
    source_ = place(new PictureView(w), 0, 80, 320, 200);
    reconstruction_ = place(new PictureView(w), 330, 80, 320, 200);
    c64_ = place(new PictureView(w), 0, 290, 320, 200);
    codebook_ = place(new PictureView(w), 500, 390, 128, 128);
    progress_ = place(new QProgressBar(w), 0, 540, 650, 20);
    // The progress bar works on a 0..255 scale; progressChanged values are taken on that scale.
    progress_->setRange(0, 255);
    progress_->setValue(0);
    progress_->setTextVisible(false);

    // Each button is registered in buttons_ under its label. button() and updateEnabled find
    // buttons by that text, so labels must stay unique and must match the strings checked in
    // updateEnabled.
    auto button = [&](const char* t, int x, int y, int width, auto slot) {
        auto* b = place(new QPushButton(QString::fromLatin1(t), w), x, y, width, 20);
        connect(b, &QPushButton::clicked, this, slot);
        buttons_.append(b);
        return b;
    };
    button("Reset", 340, 500, 60, [this] { controller_.reset(); });
    text(w, "MStatic/Prune Val", 340, 294, 90);
    tolerance_ = spin(w, 430, 290, kToleranceLimits);
    button("MotionStatic", 570, 290, 70, [this] { controller_.motionStatic(); });
    button("BSM/Prune", 570, 310, 70, [this] {
        // The controller receives a callable rather than an answer, so it decides whether and when
        // to ask the long-run question.
        controller_.selectCodebook([this] {
            return ui::seam().question(this, QString::fromLatin1(kLongRunTitle),
                                       QString::fromLatin1(kLongRunQuestion));
        });
    });
    button("Cluster", 570, 330, 70, [this] { controller_.cluster(); });
    button("C64 Reindex", 570, 350, 70, [this] { controller_.reindex(); });
    dither_ = check(w, "Dither", 480, 290, 70, true);
    text(w, "Codebook Amount", 340, 324, 90);
    amount_ = spin(w, 430, 320, kAmountLimits);
    positive_ = check(w, "Positive dither", 480, 310, 90, false);
    text(w, "Amount of Frames", 340, 354, 90);
    frames_ = spin(w, 430, 350, kFramesLimits);
    interlace_ = check(w, "Interlace", 480, 330, 70, false);
    hires_ = check(w, "Hires", 480, 350, 70, false);
    nearest_ = check(w, "Nearest greys", 480, 370, 90, false);
    brute_ = check(w, "Brute Search Mode", 340, 470, 130, false);
    text(w, "Dither Strength", 340, 444, 80);
    strength_ = spin(w, 430, 440, kStrengthLimits);
    text(w, "Cluster Iterations", 340, 414, 80);
    iterations_ = spin(w, 430, 410, kIterationsLimits);
    // The status line spans most of the "Status log" box.
    status_ = place(new QLabel(w), 10, 508, 290, 16);
    // File names in the status line are shown as they are, never as markup.
    status_->setTextFormat(Qt::PlainText);
    text(w, "Current Frame", 340, 384, 80);
    current_ = spin(w, 430, 380, kCurrentFrameLimits, 1);
    button("Compress", 410, 500, 60, [this] { compress(); });

    // One lambda serves the frame, strength, dither and positive gadgets. Each change re-renders
    // the current frame, and the controller reads the new value back through gadgetValues.
    const auto render = [this] { controller_.renderCurrent(); };
    connect(current_, &QSpinBox::valueChanged, this, render);
    connect(strength_, &QSpinBox::valueChanged, this, render);
    connect(dither_, &QCheckBox::toggled, this, render);
    connect(positive_, &QCheckBox::toggled, this, render);
    // These three go through modeOrLevelsToggled instead of render, because the matching strength
    // must be set before the frame is rendered.
    connect(hires_, &QCheckBox::toggled, this, &KelpWindow::modeOrLevelsToggled);
    connect(interlace_, &QCheckBox::toggled, this, &KelpWindow::modeOrLevelsToggled);
    connect(nearest_, &QCheckBox::toggled, this, &KelpWindow::modeOrLevelsToggled);
    // Unlike the other settings, the codebook amount is pushed to the controller as soon as it
    // changes.
    connect(amount_, &QSpinBox::valueChanged, this,
            [this](int v) { controller_.setCodebookAmount(v); });
}

void KelpWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    // Each action is kept in actions_, where action() and updateEnabled look it up by its text.
    auto item = [&](QMenu* menu, const char* t, auto slot) {
        QAction* a = menu->addAction(QString::fromLatin1(t));
        connect(a, &QAction::triggered, this, slot);
        actions_.append(a);
    };
    item(file, "Load AVI", &KelpWindow::loadAvi);
    item(file, "Load bitmap", &KelpWindow::loadBitmap);
    item(file, "Load codebook", &KelpWindow::loadCodebook);
    item(file, "Save Codebook", &KelpWindow::saveCodebookBitmap);
    item(file, "Save bitmap", &KelpWindow::saveBitmap);
    item(file, "Save C64 Bitmap", &KelpWindow::saveC64Bitmap);
    item(file, "Save bitmapstream", &KelpWindow::saveBitmapStream);
    item(file, "Save C64 Bitmap Stream", &KelpWindow::saveC64BitmapStream);
    item(file, "Save C64 Codebook", &KelpWindow::saveC64Codebook);
    item(file, "Save C64 VQImage", &KelpWindow::saveC64VqImage);
    item(file, "Save C64 VQImage Stream", &KelpWindow::saveC64VqImageStream);
    // Goes through QWidget::close, so closeEvent runs and stops the controller.
    item(file, "Exit", &QWidget::close);
    QMenu* about = menuBar()->addMenu(QStringLiteral("About"));
    item(about, "Credits", &KelpWindow::showCredits);
}

// Linear search by visible label that returns the first match, or null when no button carries that
// text.
QPushButton* KelpWindow::button(const QString& t) const {
    for (QPushButton* b : buttons_)
        if (b->text() == t) return b;
    return nullptr;
}

QAction* KelpWindow::action(const QString& t) const {
    for (QAction* a : actions_)
        if (a->text() == t) return a;
    return nullptr;
}

// The current frame is shown 1-based and stored 0-based: a box showing 5 gives current_frame 4.
GadgetValues KelpWindow::gadgetValues() const {
    GadgetValues g;
    EncoderSettings& s = g.settings;
    s.current_frame = current_->value() - 1;
    s.frames = frames_->value();
    s.tolerance = tolerance_->value();
    s.amount = amount_->value();
    s.iterations = iterations_->value();
    s.dither.dither = dither_->isChecked();
    s.dither.positive = positive_->isChecked();
    s.dither.strength = strength_->value();
    // Hires and interlace together select one output mode; nearest_ alone chooses between the two
    // level sets.
    s.dither.mode = output_mode(hires_->isChecked(), interlace_->isChecked());
    s.levels = nearest_->isChecked() ? Levels::Nearest : Levels::Classic;
    g.exhaustive = brute_->isChecked();
    return g;
}

// Only the four working views are refreshed; the banner keeps the title picture set in
// buildGadgets.
void KelpWindow::refreshPictures() {
    const ShownPictures shown = controller_.pictures();
    source_->setImage(shown.source);
    reconstruction_->setImage(shown.reconstruction);
    c64_->setImage(shown.c64);
    codebook_->setImage(shown.codebook);
}

// While a step runs, everything that would touch the stores waits: the
// loads and saves, the commands other than "Cluster" and "BSM/Prune" (which
// ignore a second press by themselves) and the gadgets that re-render.
void KelpWindow::updateEnabled() {
    // Runs on busyChanged and on ditherGadgetsEnabled. "Exit" and "Credits" stay usable while
    // busy. Because items are matched by label, renaming one of them needs the same change here.
    const bool idle = !controller_.busy();
    for (QAction* a : actions_)
        if (a->text() != QLatin1String("Exit") && a->text() != QLatin1String("Credits"))
            a->setEnabled(idle);
    for (QPushButton* b : buttons_)
        if (b->text() != QLatin1String("Cluster") && b->text() != QLatin1String("BSM/Prune"))
            b->setEnabled(idle);
    current_->setEnabled(idle);
    // The dither group needs both conditions: when idle but the controller has turned the group
    // off, it stays disabled, and while busy it is off whatever the flag says.
    const bool dither = idle && dither_gadgets_enabled_;
    for (QWidget* g : {static_cast<QWidget*>(hires_), static_cast<QWidget*>(interlace_),
                       static_cast<QWidget*>(strength_), static_cast<QWidget*>(positive_),
                       static_cast<QWidget*>(dither_), static_cast<QWidget*>(nearest_)})
        g->setEnabled(dither);
}

// Switching "Hires", "Interlace" or "Nearest greys" on or off sets the
// dither strength that goes with the mode and the levels. Then the frame is
// rendered as after a strength change.
void KelpWindow::modeOrLevelsToggled() {
    // The new strength depends on all three toggles. If hires is switched while nearest greys is
    // on, for example, Levels::Nearest is passed to strength_for_mode.
    const Levels levels = nearest_->isChecked() ? Levels::Nearest : Levels::Classic;
    const int strength = strength_for_mode(hires_->isChecked(), interlace_->isChecked(), levels);
    {
        // Without the blocker, setValue would fire the strength render lambda, and the frame would
        // be rendered twice.
        const QSignalBlocker block(strength_);
        strength_->setValue(strength);
    }
    controller_.renderCurrent();
}

void KelpWindow::closeEvent(QCloseEvent* event) {
    // The controller is stopped before the close is accepted, so no work continues once the window
    // is gone.
    controller_.stop();
    event->accept();
}

// ---- load commands -------------------------------------------------------

void KelpWindow::loadAvi() {
    const QString path = ui::seam().openFileName(this, QStringLiteral("Open AVI File"),
                                                 QString::fromLatin1(kVideoFilter));
    // The name goes to the controller whatever the dialog returned, including an empty one; the
    // load commands do not check it the way the save commands do.
    controller_.loadVideo(path);
}

void KelpWindow::loadBitmap() {
    const QString path = ui::seam().openFileName(this, QStringLiteral("Choose an image"),
                                                 QString::fromLatin1(kImageFilter));
    controller_.loadBitmap(path);
}

void KelpWindow::loadCodebook() {
    const QString path = ui::seam().openFileName(this, QStringLiteral("Choose an image"),
                                                 QString::fromLatin1(kImageFilter));
    controller_.loadCodebook(path);
}

// ---- save commands -------------------------------------------------------

QString KelpWindow::askSave(const QString& title, bool bmp) {
    // There is no start directory; bmp chooses between the BMP and RAW filters only.
    return ui::seam().saveFileName(this, title, QString(),
                                   QString::fromLatin1(bmp ? kBmpFilter : kRawFilter));
}

void KelpWindow::saveCodebookBitmap() {
    const QString name = askSave(QStringLiteral("Choose Location to Save codebook bitmap"), true);
    // An empty name leaves the controller untouched and saves nothing.
    if (!name.isEmpty()) controller_.savePreview(PreviewPicture::Codebook, name);
}

void KelpWindow::saveBitmap() {
    const QString name =
        askSave(QStringLiteral("Choose Location to save semi-processed bitmap preview"), true);
    if (!name.isEmpty()) controller_.savePreview(PreviewPicture::Reconstruction, name);
}

void KelpWindow::saveC64Bitmap() {
    const QString name =
        askSave(QStringLiteral("Choose Location to save C64 Bitmap preview"), true);
    if (!name.isEmpty()) controller_.savePreview(PreviewPicture::C64, name);
}

void KelpWindow::saveBitmapStream() {
    const QString name = askSave(
        QStringLiteral("Choose Location to save semi-processed Bitmap stream preview"), true);
    if (!name.isEmpty()) controller_.savePreviewStream(false, name);
}

void KelpWindow::saveC64BitmapStream() {
    const QString name =
        askSave(QStringLiteral("Choose Location to save semi-processed c64 stream preview"), true);
    if (!name.isEmpty()) controller_.savePreviewStream(true, name);
}

void KelpWindow::saveC64Codebook() {
    // This is checked before any dialog opens: until "C64 Reindex" has run, the user only sees
    // kReindexFirstMessage in the status line.
    if (!controller_.reindexed()) {
        status_->setText(QString::fromLatin1(kReindexFirstMessage));
        return;
    }
    const QString name = askSave(QStringLiteral("Choose Location to save C64 raw codebook"), false);
    if (!name.isEmpty()) controller_.saveC64Codebook(name);
}

void KelpWindow::saveC64VqImage() {
    if (!controller_.reindexed()) {
        status_->setText(QString::fromLatin1(kReindexFirstMessage));
        return;
    }
    const QString name = askSave(QStringLiteral("Choose Location to save C64 raw VQ table"), false);
    if (!name.isEmpty()) controller_.saveVqTable(name);
}

void KelpWindow::saveC64VqImageStream() {
    if (!controller_.reindexed()) {
        status_->setText(QString::fromLatin1(kReindexFirstMessage));
        return;
    }
    const QString name =
        askSave(QStringLiteral("Choose Location to save C64 raw VQ table stream"), false);
    controller_.saveVqStream(name);
}

// ---- other windows -------------------------------------------------------

// The About and Delta Compresser windows are modal: the main window takes no
// input while one is open, and is activated again when it closes.
void KelpWindow::showCredits() {
    // about_ is a QPointer, so it becomes null once deleteLater has destroyed the window; a second
    // Credits request while the window is open returns here.
    if (about_) return;
    about_ = new AboutWindow(this);
    // On finishing, the window is scheduled for deletion, which clears about_, and the main window
    // is brought back to the front.
    connect(about_, &QDialog::finished, this, [this] {
        about_->deleteLater();
        activateWindow();
    });
    // QDialog::open shows the window modal and returns at once, so this method does not wait for
    // it to close.
    about_->open();
}

// The Delta window does not open here; it opens only when the controller later emits
// compressReady.
void KelpWindow::compress() { controller_.compress(); }

void KelpWindow::openDeltaWindow() {
    if (delta_) return;
    // The Delta window works directly on this window's controller, which it receives by reference.
    delta_ = new DeltaWindow(controller_, this);
    connect(delta_, &QDialog::finished, this, [this] {
        delta_->deleteLater();
        activateWindow();
    });
    delta_->open();
}

}  // namespace kelp
