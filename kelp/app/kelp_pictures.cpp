/*
 * Decodes the program's two embedded JPEG pictures into QImages, each only once on first use, and
 * keeps them in function statics for the life of the program.
 */
#include "kelp/app/kelp_pictures.h"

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
    // RGB888 matches the three bytes per pixel of RgbImage, but each row is copied on its own
    // because QImage scanlines may be padded to 4-byte alignment; a failed decode returns a null
    // QImage.
    QImage img(rgb.width, rgb.height, QImage::Format_RGB888);
    for (int y = 0; y < rgb.height; ++y)
        std::copy_n(rgb.pixel(0, y), std::size_t(rgb.width) * 3, img.scanLine(y));
    return img;
}

}  // namespace

const QImage& titleBanner() {
    static const QImage img = decode(pictures::kTitleBannerJpeg, pictures::kTitleBannerJpeg_size);
    return img;
}

const QImage& aboutPicture() {
    static const QImage img = decode(pictures::kAboutJpeg, pictures::kAboutJpeg_size);
    return img;
}

}  // namespace kelp
