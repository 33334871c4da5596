// Kelp's own two pictures, held in the program as JPEG and decoded once with
// libjpeg-turbo: the 649 x 70 title banner of the main window and the
// 180 x 140 picture of the About window.
#pragma once

#include <QIcon>
#include <QImage>

namespace kelp {

const QImage& titleBanner();
const QImage& aboutPicture();

// The program's icon: three kelp stalks on a C64-blue screen, the same
// picture as the kelp.svg of the desktop entry, drawn in code.
QIcon programIcon();

}  // namespace kelp
