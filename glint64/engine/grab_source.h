// Where CPictureBuffer::Grab copies pixels from: the desktop in the live
// converter, a picture in memory in the batch converter and the tests.
#pragma once

#include <cstdint>

class CGrabSource {
public:
    virtual ~CGrabSource() = default;

    // Copies the cx x cy rectangle whose top-left corner is (x, y) in the
    // source's coordinates into `dest`, a top-down picture of cx x cy pixels
    // of four bytes (blue, green, red, unused) with `destStride` bytes a row.
    // `dest` arrives filled with black; parts of the rectangle the source
    // cannot reach must be left untouched.
    virtual void CopyRect(int x, int y, int cx, int cy, std::uint8_t* dest,
                          int destStride) const = 0;
};
