// The "Delta Compresser" window: chooses the delta coding of the reindexed
// frame window, steps through its frames showing each frame, its delta map
// (unchanged blocks in pure blue) and its coded size, and saves the coded
// frames. It is modal, and only "Back to Kelp" closes it.
#pragma once

#include "kelp/window/own_button_dialog.h"

#include "kelp/engine/delta_coding.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kelp {

class KelpController;
class PictureView;

class DeltaWindow : public OwnButtonDialog {
    Q_OBJECT
public:
    // The controller has already prepared the frame index maps ("Compress").
    DeltaWindow(KelpController& controller, QWidget* parent = nullptr);

    int shownFrame() const { return shown_; }
    DeltaMethod method() const { return method_; }

    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* saveButton() const { return save_; }
    QRadioButton* xyDeltaOption() const { return xy_; }
    QRadioButton* dbrleOption() const { return dbrle_; }
    QComboBox* methodCombo() const { return combo_; }
    QLabel* totalFramesValue() const { return total_frames_; }
    QLabel* frameSizeValue() const { return frame_size_; }
    QLabel* totalSizeValue() const { return total_size_; }
    PictureView* framePicture() const { return frame_; }
    PictureView* deltaPicture() const { return delta_; }

    void saveData();

private:
    void showFrame();
    void methodFromCombo();

    KelpController& controller_;
    int shown_ = 0;
    DeltaMethod method_ = DeltaMethod::X4TileBrle;
    PictureView* frame_ = nullptr;
    PictureView* delta_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* save_ = nullptr;
    QRadioButton* xy_ = nullptr;
    QRadioButton* dbrle_ = nullptr;
    QComboBox* combo_ = nullptr;
    QLabel* total_frames_ = nullptr;
    QLabel* frame_size_ = nullptr;
    QLabel* total_size_ = nullptr;
};

}  // namespace kelp
