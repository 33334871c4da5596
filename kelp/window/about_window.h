// The "About" window: the About picture and an "OK" button, the only way
// out of it. Opened modal over the main window by "Credits".
#pragma once

#include "kelp/window/own_button_dialog.h"

class QPushButton;

namespace kelp {

class AboutWindow : public OwnButtonDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QPushButton* okButton() const { return ok_; }

private:
    QPushButton* ok_ = nullptr;
};

}  // namespace kelp
