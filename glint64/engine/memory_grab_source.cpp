/*
 * Copies the part of a requested rectangle that overlaps an in-memory RGB picture into a four-byte
 * blue-green-red grab buffer, and leaves every other byte of the buffer as it was.
 */
#include "glint64/engine/memory_grab_source.h"

#include <algorithm>

void CMemoryGrabSource::CopyRect(int x, int y, int cx, int cy, std::uint8_t* dest,
                                 int destStride) const {
    // The part of the rectangle that overlaps the picture, in picture
    // coordinates; computed in 64 bits so far-away rectangles cannot overflow.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    // Right and bottom are exclusive. For x = -10 and cx = 5, right is -5, which is below left =
    // 0, so the loop copies nothing.
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(x) + cx, m_picture.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(y) + cy, m_picture.height);
    if (!m_picture.pixels) return;
    for (std::int64_t sy = top; sy < bottom; ++sy) {
        const std::uint8_t* src =
            m_picture.pixels + std::size_t(sy) * m_picture.stride + std::size_t(left) * 3;
        // The offset subtracts the rectangle's corner: for x = -3, the first copied pixel (left =
        // 0) lands at column 3 of dest.
        std::uint8_t* dst = dest + std::size_t(sy - y) * destStride + std::size_t(left - x) * 4;
        for (std::int64_t sx = left; sx < right; ++sx, src += 3, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = 0;
        }
    }
}
