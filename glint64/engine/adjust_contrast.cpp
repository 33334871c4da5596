// Contrast and brightness: c -> contrast * (c - 128) / 50 + 4 * brightness - 72,
// clamped to 0..255. 50 and 50 leave every byte unchanged.
#include "glint64/engine/picture_buffer.h"

#include <algorithm>

// For example, contrast 100 and brightness 50 map byte 200 to 2 * 72 + 128 = 272, which is clamped
// to 255.
void CPictureBuffer::ApplyContrast(int contrast, int brightness) {
    if (!m_pBits) return;
    std::uint8_t table[256];
    for (int c = 0; c < 256; ++c) {
        // The arithmetic uses 64 bits so large settings cannot overflow, and the division
        // truncates toward zero.
        const std::int64_t v =
            std::int64_t(contrast) * (c - 128) / 50 + 4 * std::int64_t(brightness) - 72;
        table[c] = std::uint8_t(std::clamp<std::int64_t>(v, 0, 255));
    }
    const std::size_t n = std::size_t(m_size.cx) * std::size_t(m_size.cy);
    std::uint8_t* p = m_pBits;
    // Pixels are 4 bytes apart; only the first three bytes change.
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    }
}
