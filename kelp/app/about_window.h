// The "About" window: the About picture and an "OK" button, the only way
// out of it. Opened modal over the main window by "Credits".
#pragma once

#include <QDialog>

class QPushButton;

namespace kelp {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QPushButton* okButton() const { return ok_; }

public slots:
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool leaving_ = false;  // the window's own button closes it
    QPushButton* ok_ = nullptr;
};

}  // namespace kelp
