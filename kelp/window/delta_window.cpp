/*
 * Builds the fixed-layout Delta Compresser dialog and keeps it in step with the controller's delta
 * coding. Picking a method, with the XY Delta or DBRLE option plus the combo item, goes through
 * chooseMethod, which starts a new coding job only when the method differs from method_. When the
 * job ends, the controller's deltaEncoded signal reaches showCoding, which sets the tile-255
 * warning and then calls showFrame. showFrame reads the sizes and both pictures of frame shown_
 * from the controller. While any job runs, busyChanged disables every gadget.
 */
#include "kelp/window/delta_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "common/ui/ui_seam.h"
#include "kelp/app/status_texts.h"
#include "kelp/window/gadget_font.h"
#include "kelp/window/kelp_controller.h"
#include "kelp/window/picture_view.h"

namespace kelp {

namespace {

// Returns the same pointer it was given, so a widget can be created, placed and stored in one
// expression; coordinates are pixels inside the dialog.
template <typename W>
W* place(W* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
    return w;
}

// Combo box items in order: X2, X4, X8, Uncomp Delta.
DeltaMethod combo_method(int item) {
    // Any item other than 0, 2 or 3 falls to the default, so item 1 and the -1 of an empty combo
    // both give X4TileBrle.
    switch (item) {
    case 0: return DeltaMethod::X2TileBrle;
    case 2: return DeltaMethod::X8TileBrle;
    case 3: return DeltaMethod::UncompDelta;
    default: break;
    }
    return DeltaMethod::X4TileBrle;
}

}  // namespace

DeltaWindow::DeltaWindow(KelpController& controller, QWidget* parent)
    : OwnButtonDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint),
      controller_(controller) {
    setWindowTitle(QStringLiteral("Delta Compresser"));
    setFont(gadgetFont());
    setModal(true);
    setFixedSize(670, 370);

    // Frame boxes first, so the gadgets inside them lie on top.
    place(new QGroupBox(QStringLiteral("Semi Compression Method"), this), 10, 220, 220, 120);
    place(new QGroupBox(QStringLiteral("Data Information"), this), 440, 220, 220, 120);

    frame_ = place(new PictureView(this), 10, 10, 320, 200);
    delta_ = place(new PictureView(this), 340, 10, 320, 200);
    previous_ = place(new QPushButton(QStringLiteral("Previous frame"), this), 240, 220, 90, 30);
    next_ = place(new QPushButton(QStringLiteral("Next frame"), this), 340, 220, 90, 30);
    back_ = place(new QPushButton(QStringLiteral("Back to Kelp"), this), 290, 260, 90, 30);
    save_ = place(new QPushButton(QStringLiteral("Save data"), this), 290, 300, 90, 30);
    xy_ = place(new QRadioButton(QStringLiteral("XY Delta"), this), 30, 240, 90, 20);
    dbrle_ = place(new QRadioButton(QStringLiteral("DBRLE"), this), 30, 270, 100, 20);
    combo_ = place(new QComboBox(this), 30, 300, 110, 20);
    combo_->addItems({QStringLiteral("X2 Tile BRLE"), QStringLiteral("X4 Tile BRLE"),
                      QStringLiteral("X8 Tile BRLE"), QStringLiteral("Uncomp Delta")});
    // Item 1 is X4 Tile BRLE, the coding "Compress" produced, so the combo agrees with method_ at
    // opening.
    combo_->setCurrentIndex(1);
    place(new QLabel(QStringLiteral("Total Frames"), this), 450, 250, 90, 20);
    place(new QLabel(QStringLiteral("Frame Size"), this), 450, 280, 90, 20);
    place(new QLabel(QStringLiteral("Total Size"), this), 450, 310, 90, 20);
    total_frames_ = place(new QLabel(QStringLiteral("0"), this), 570, 250, 70, 20);
    frame_size_ = place(new QLabel(QStringLiteral("0"), this), 570, 280, 70, 20);
    total_size_ = place(new QLabel(QStringLiteral("0"), this), 570, 310, 70, 20);
    warning_ = place(new QLabel(this), 10, 342, 650, 26);
    warning_->setTextFormat(Qt::PlainText);
    warning_->setWordWrap(true);

    // The opening state: DBRLE with X4 Tile BRLE (the coding "Compress"
    // made), frame 0.
    dbrle_->setChecked(true);
    shown_ = 0;
    // Starting from the controller's current method means re-choosing that same method later finds
    // it equal and starts no job.
    method_ = controller_.deltaResult().method;
    showCoding();
    // The frame count is set only here; neither showCoding nor showFrame updates it.
    total_frames_->setText(QString::number(controller_.deltaFrames()));

    connect(previous_, &QPushButton::clicked, this, [this] {
        // Clamps at the first frame: from 0, pressing stays at 0.
        shown_ = std::max(0, shown_ - 1);
        showFrame();
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        // Clamps at the last frame: with 5 frames and shown_ at 4, min(4, 5) keeps 4.
        shown_ = std::min(controller_.deltaFrames() - 1, shown_ + 1);
        showFrame();
    });
    connect(xy_, &QRadioButton::clicked, this, [this] {
        // XY Delta has no variant, so the combo is greyed out until DBRLE is picked again.
        combo_->setEnabled(false);
        chooseMethod(DeltaMethod::XyDelta);
    });
    connect(dbrle_, &QRadioButton::clicked, this, [this] {
        combo_->setEnabled(true);
        // Going back to DBRLE reapplies whatever the combo holds; if that matches method_, nothing
        // is recoded.
        methodFromCombo();
    });
    // activated fires only on a user choice, so the setCurrentIndex call above starts no coding.
    connect(combo_, &QComboBox::activated, this, [this] { methodFromCombo(); });
    connect(back_, &QPushButton::clicked, this, &DeltaWindow::leave);
    connect(save_, &QPushButton::clicked, this, &DeltaWindow::saveData);
    connect(&controller_, &KelpController::deltaEncoded, this, &DeltaWindow::showCoding);
    // While the frames are coded or "Save data" writes its files, the window
    // waits for it.
    connect(&controller_, &KelpController::busyChanged, this, [this](bool busy) {
        for (QWidget* g : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(next_),
                           static_cast<QWidget*>(back_), static_cast<QWidget*>(save_),
                           static_cast<QWidget*>(xy_), static_cast<QWidget*>(dbrle_)})
            g->setEnabled(!busy);
        // Keeps the rule that the combo is usable only with DBRLE checked, also when a job ends.
        combo_->setEnabled(!busy && dbrle_->isChecked());
    });

    // Centres the dialog over its parent; without a parent it stays where the window system puts
    // it.
    if (parent) {
        QRect r = frameGeometry();
        r.moveCenter(parent->frameGeometry().center());
        move(r.topLeft());
    }
}

void DeltaWindow::methodFromCombo() { chooseMethod(combo_method(combo_->currentIndex())); }

// The frames are coded again only when the method changes.
void DeltaWindow::chooseMethod(DeltaMethod method) {
    if (method == method_) return;
    method_ = method;
    controller_.encodeDelta(method_);
}

// The coding of the method shown: sizes, pictures and the tile-255 warning.
void DeltaWindow::showCoding() {
    // The warning comes from the controller's current result, so it changes only after a coding
    // job ends.
    warning_->setText(QString::fromStdString(lost_tile255_warning(controller_.deltaResult())));
    showFrame();
}

void DeltaWindow::showFrame() {
    frame_size_->setText(QString::number(controller_.frameSize(shown_)));
    total_size_->setText(QString::number(controller_.totalSize()));
    frame_->setImage(controller_.deltaFramePicture(shown_));
    delta_->setImage(controller_.deltaMapPicture(shown_));
}

void DeltaWindow::saveData() {
    const QString name = ui::seam().saveFileName(
        this, QStringLiteral("Choose Location to save multiple semi-compressed vq data"), QString(),
        QStringLiteral("RAW (*.raw);;all files (*.*)"));
    // An empty name means the dialog was cancelled; otherwise the frames are saved with the method
    // currently chosen.
    if (!name.isEmpty()) controller_.saveDeltaFrames(name, method_);
}

}  // namespace kelp
