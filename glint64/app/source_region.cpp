/*
 * Places the 320 x 200 region the live view copies on the chosen side of the window. GrabOriginFor
 * gives a starting point from the view's top-left, which is then pushed clear of the window frame
 * on that side.
 */
#include "glint64/app/source_region.h"

#include <algorithm>

#include "glint64/engine/mode_codes.h"

QPoint SourceRegionOrigin(int location, QPoint viewTopLeft, const QRect& frame) {
    const GrabOrigin o = GrabOriginFor(location, viewTopLeft.x(), viewTopLeft.y());
    constexpr int cx = 320;
    constexpr int cy = 200;
    // QRect's right() and bottom() are the last pixels inside it.
    switch (location) {
    case ID_SOURCE_BOTTOM: return {o.x, std::max(o.y, frame.bottom() + 1)};
    case ID_SOURCE_LEFT: return {std::min(o.x, frame.left() - cx), o.y};
    case ID_SOURCE_RIGHT: return {std::max(o.x, frame.right() + 1), o.y};
    // Any location other than bottom, left or right puts the region above the frame.
    default: return {o.x, std::min(o.y, frame.top() - cy)};
    }
}
