// A modal window that only its own button closes: Escape and the close box
// do nothing. The About and Delta Compresser windows are of this kind.
#pragma once

#include <QCloseEvent>
#include <QDialog>

namespace kelp {

class OwnButtonDialog : public QDialog {
public:
    using QDialog::QDialog;

    // Escape does nothing.
    void reject() override {}

protected:
    // What the window's own button does: closes it.
    void leave() {
        leaving_ = true;
        accept();
    }

    // The close box does nothing.
    void closeEvent(QCloseEvent* event) override {
        if (leaving_)
            event->accept();
        else
            event->ignore();
    }

private:
    bool leaving_ = false;
};

}  // namespace kelp
