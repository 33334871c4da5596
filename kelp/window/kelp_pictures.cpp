/*
 * Turns the two embedded JPEG byte arrays into images, each decoded once on first use and then
 * kept in a function-local static. decode copies the decoded RGB rows into a 24-bit QImage and
 * gives a null image if decoding fails. The icon is painted from a table of coloured rectangles on
 * a 64-unit grid, scaled to three pixmap sizes.
 */
#include "kelp/window/kelp_pictures.h"

#include <QPainter>
#include <QPixmap>

#include "common/picture_io.h"

namespace kelp::pictures {
extern const unsigned char kTitleBannerJpeg[];
extern const unsigned long kTitleBannerJpeg_size;
extern const unsigned char kAboutJpeg[];
extern const unsigned long kAboutJpeg_size;
}  // namespace kelp::pictures

namespace kelp {

namespace {

QImage decode(const unsigned char* data, unsigned long size) {
    common::RgbImage rgb;
    if (!common::read_picture_memory(data, size, rgb)) return {};
    QImage img(rgb.width, rgb.height, QImage::Format_RGB888);
    for (int y = 0; y < rgb.height; ++y)
        std::copy_n(rgb.pixel(0, y), std::size_t(rgb.width) * 3, img.scanLine(y));
    return img;
}

}  // namespace

const QImage& titleBanner() {
    // The static is initialised once, on the first call.
    static const QImage img = decode(pictures::kTitleBannerJpeg, pictures::kTitleBannerJpeg_size);
    return img;
}

const QImage& aboutPicture() {
    static const QImage img = decode(pictures::kAboutJpeg, pictures::kAboutJpeg_size);
    return img;
}

QIcon programIcon() {
    struct Cell {
        int x, y, w, h;
        QRgb colour;
    };
    // The rectangles of kelp.svg on its 64 x 64 grid.
    static const Cell cells[] = {
        {0, 0, 64, 64, 0x6c5eb5},  {4, 4, 56, 56, 0x352879},  {4, 52, 56, 8, 0x6f4f25},
        {12, 20, 4, 32, 0x588d43}, {16, 12, 4, 12, 0x588d43}, {28, 28, 4, 24, 0x588d43},
        {24, 16, 4, 14, 0x588d43}, {44, 24, 4, 28, 0x588d43}, {48, 10, 4, 16, 0x588d43},
        {16, 32, 6, 4, 0x9ad284},  {8, 40, 4, 4, 0x9ad284},   {32, 36, 6, 4, 0x9ad284},
        {20, 24, 4, 4, 0x9ad284},  {38, 32, 6, 4, 0x9ad284},  {52, 20, 4, 4, 0x9ad284},
        {36, 12, 4, 4, 0x70a4b2},  {40, 6, 2, 2, 0x70a4b2},
    };
    QIcon icon;
    // Each size scales the 64-unit grid; at 16 the factor is 0.25, so the cell {4, 4, 56, 56}
    // covers 1, 1, 14, 14.
    for (int side : {16, 32, 64}) {
        QPixmap pm(side, side);
        QPainter p(&pm);
        p.scale(side / 64.0, side / 64.0);
        for (const Cell& c : cells) p.fillRect(c.x, c.y, c.w, c.h, QColor(c.colour));
        // Painting must end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

}  // namespace kelp
