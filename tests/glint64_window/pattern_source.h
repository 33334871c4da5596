// A grab source with a picture everywhere: colours that change with the
// position, so a shifted region gives a different picture. Records where it
// was asked to grab.
#pragma once

#include <QPoint>

#include "glint64/engine/grab_source.h"

class PatternSource : public CGrabSource {
public:
    void CopyRect(int x, int y, int cx, int cy, std::uint8_t* dest, int stride) const override {
        origin = QPoint(x, y);
        ++grabs;
        for (int row = 0; row < cy; ++row)
            for (int col = 0; col < cx; ++col) {
                std::uint8_t* p = dest + std::size_t(row) * stride + std::size_t(col) * 4;
                const int gx = x + col, gy = y + row;
                p[0] = std::uint8_t(gx * 7 + gy * 3);
                p[1] = std::uint8_t(gx * gy / 5);
                p[2] = std::uint8_t(gy * 11 - gx);
            }
    }
    mutable QPoint origin;
    mutable int grabs = 0;
};
