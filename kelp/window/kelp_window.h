// The main window of Kelp: the title banner, the source, reconstruction, C64
// preview and codebook pictures, the settings and command gadgets, the
// "File" and "About" menus, the status line and the progress bar.
//
// Every gadget sits at a fixed place of the 651 x 604 client area. The
// window only turns gadget events into calls on the KelpController and shows
// what it reports; it holds no encoder logic of its own.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include "kelp/window/about_window.h"
#include "kelp/window/delta_window.h"
#include "kelp/window/kelp_controller.h"

class QAction;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace kelp {

class PictureView;

class KelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit KelpWindow(QWidget* parent = nullptr);
    ~KelpWindow() override;

    KelpController& controller() { return controller_; }

    // Gadgets, for the tests and the screenshot tool.
    QWidget* client() const { return client_; }
    QSpinBox* toleranceSpin() const { return tolerance_; }
    QSpinBox* amountSpin() const { return amount_; }
    QSpinBox* framesSpin() const { return frames_; }
    QSpinBox* strengthSpin() const { return strength_; }
    QSpinBox* iterationsSpin() const { return iterations_; }
    QSpinBox* currentFrameSpin() const { return current_; }
    QCheckBox* ditherBox() const { return dither_; }
    QCheckBox* positiveBox() const { return positive_; }
    QCheckBox* nearestBox() const { return nearest_; }
    QCheckBox* interlaceBox() const { return interlace_; }
    QCheckBox* hiresBox() const { return hires_; }
    QCheckBox* bruteBox() const { return brute_; }
    QPushButton* button(const QString& text) const;
    QAction* action(const QString& text) const;
    // The open About or Delta Compresser window, or null.
    AboutWindow* aboutWindow() const { return about_; }
    DeltaWindow* deltaWindow() const { return delta_; }
    QLabel* statusLine() const { return status_; }
    QProgressBar* progressBar() const { return progress_; }
    PictureView* sourceView() const { return source_; }
    PictureView* reconstructionView() const { return reconstruction_; }
    PictureView* c64View() const { return c64_; }
    PictureView* codebookView() const { return codebook_; }
    PictureView* bannerView() const { return banner_; }

    GadgetValues gadgetValues() const;

    // The commands of the menus and buttons.
    void loadAvi();
    void loadBitmap();
    void loadCodebook();
    void saveCodebookBitmap();
    void saveBitmap();
    void saveC64Bitmap();
    void saveBitmapStream();
    void saveC64BitmapStream();
    void saveC64Codebook();
    void saveC64VqImage();
    void saveC64VqImageStream();
    void showCredits();
    void compress();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildGadgets();
    void buildMenus();
    void refreshPictures();
    void openDeltaWindow();
    void updateEnabled();
    void modeOrLevelsToggled();
    QString askSave(const QString& title, bool bmp);

    KelpController controller_;
    QWidget* client_ = nullptr;
    PictureView* banner_ = nullptr;
    PictureView* source_ = nullptr;
    PictureView* reconstruction_ = nullptr;
    PictureView* c64_ = nullptr;
    PictureView* codebook_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QSpinBox* tolerance_ = nullptr;
    QSpinBox* amount_ = nullptr;
    QSpinBox* frames_ = nullptr;
    QSpinBox* strength_ = nullptr;
    QSpinBox* iterations_ = nullptr;
    QSpinBox* current_ = nullptr;
    QCheckBox* dither_ = nullptr;
    QCheckBox* positive_ = nullptr;
    QCheckBox* nearest_ = nullptr;  // the nearest greys instead of the classic ones
    QCheckBox* interlace_ = nullptr;
    QCheckBox* hires_ = nullptr;
    QCheckBox* brute_ = nullptr;
    QList<QPushButton*> buttons_;
    QList<QAction*> actions_;
    bool dither_gadgets_enabled_ = true;
    QPointer<AboutWindow> about_;
    QPointer<DeltaWindow> delta_;
};

}  // namespace kelp
