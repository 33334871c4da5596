/*
 * Checks a bitmap header, allocates zero-filled 32-bit pixel memory of width × |height| × 4 bytes,
 * and returns a small record holding it as the handle; DeleteDibSection frees both.
 */
#include "glint64/engine/dib_section.h"

#include <cstdlib>
#include <new>

struct DibSection {
    std::uint8_t* bits;
};

namespace {
// Far larger than any picture the converter shows; keeps a bad header from
// asking for gigabytes.
constexpr std::int64_t kMaxSide = 16384;
}  // namespace

HDIBSECTION CreateDibSection(const DibInfo& info, std::uint8_t** bits) {
    if (bits) *bits = nullptr;
    const DibHeader& h = info.bmiHeader;
    const std::int64_t w = h.biWidth;
    // A negative height (rows stored top row first) counts by its magnitude: -200 gives 200 rows.
    const std::int64_t rows = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
    if (h.biSize != sizeof(DibHeader) || h.biPlanes != 1 || h.biBitCount != 32 ||
        h.biCompression != BI_RGB || w <= 0 || rows <= 0 || w > kMaxSide || rows > kMaxSide)
        return nullptr;
    // Both sides are at most 16384, so w * rows is at most 2^28 and cannot overflow.
    auto* memory = static_cast<std::uint8_t*>(std::calloc(std::size_t(w * rows), 4));
    if (!memory) return nullptr;
    auto* section = new (std::nothrow) DibSection{memory};
    // Freeing here keeps the pixel memory from leaking when the record cannot be made.
    if (!section) {
        std::free(memory);
        return nullptr;
    }
    if (bits) *bits = memory;
    return section;
}

void DeleteDibSection(HDIBSECTION section) {
    if (!section) return;
    std::free(section->bits);
    delete section;
}
