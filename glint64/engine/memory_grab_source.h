// A grab source over an RGB picture in memory. The picture's top-left pixel
// is at (0, 0) of the source's coordinates; everything outside it is out of
// reach and stays black in a grab.
#pragma once

#include <cstddef>
#include <cstdint>

#include "glint64/engine/grab_source.h"

// A picture of three bytes a pixel (red, green, blue), top row first, with
// `stride` bytes from the start of one row to the next. The pixels belong to
// the caller and must outlive the source.
struct RgbPixelView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
};

class CMemoryGrabSource : public CGrabSource {
public:
    explicit CMemoryGrabSource(const RgbPixelView& picture) : m_picture(picture) {}

    void CopyRect(int x, int y, int cx, int cy, std::uint8_t* dest, int destStride) const override;

private:
    RgbPixelView m_picture;
};
