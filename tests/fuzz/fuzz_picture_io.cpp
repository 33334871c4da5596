// Feeds arbitrary bytes to the PNG, JPEG and BMP readers: they must either
// fail with a reason or return a picture whose size matches its pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/picture_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    common::RgbImage image;
    std::string error;
    if (common::read_picture_memory(data, size, image, &error)) {
        if (image.width <= 0 || image.height <= 0 ||
            image.rgb.size() != std::size_t(image.width) * std::size_t(image.height) * 3)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
