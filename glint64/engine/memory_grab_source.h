// A grab source over an RGB picture in memory. The picture's top-left pixel
// is at (0, 0) of the source's coordinates; everything outside it is out of
// reach and stays black in a grab.
#pragma once

#include "grab_source.h"

#include "common/picture_io.h"

class CMemoryGrabSource : public CGrabSource {
public:
    explicit CMemoryGrabSource(const common::RgbImage& picture) : m_picture(picture) {}

    void CopyRect(int x, int y, int cx, int cy, std::uint8_t* dest,
                  int destStride) const override;

private:
    const common::RgbImage& m_picture;
};
