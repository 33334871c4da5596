/*
 * Builds the fixed 200 x 200 modal About dialog: the About picture above a default OK button whose
 * click calls leave, the whole window centred on the primary screen.
 */
#include "kelp/window/about_window.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>

#include "kelp/window/gadget_font.h"
#include "kelp/window/kelp_pictures.h"
#include "kelp/window/picture_view.h"

namespace kelp {

// CustomizeWindowHint with only WindowTitleHint drops the title bar's other buttons, so OK is left
// as the way to close it.
AboutWindow::AboutWindow(QWidget* parent)
    : OwnButtonDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("About"));
    setFont(gadgetFont());
    setModal(true);
    setFixedSize(200, 200);

    auto* picture = new PictureView(this);
    picture->setGeometry(10, 10, 180, 140);
    picture->setImage(aboutPicture());
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setGeometry(50, 160, 100, 20);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &AboutWindow::leave);

    // Centres the frame, title bar included; without a primary screen the position is left to Qt.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

}  // namespace kelp
