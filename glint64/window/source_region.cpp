#include "glint64/window/source_region.h"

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
    default: return {o.x, std::min(o.y, frame.top() - cy)};
    }
}

QPoint SettingsDialogOrigin(int location, const QRect& frame, const QSize& dialog,
                            const QRect& screen) {
    constexpr int gap = 8;
    const int w = dialog.width(), h = dialog.height();
    struct Side {
        QPoint at;
        bool alongX;  // above or below: slides left and right
    };
    const Side below{{frame.left(), frame.bottom() + 1 + gap}, true};
    const Side above{{frame.left(), frame.top() - gap - h}, true};
    const Side right{{frame.right() + 1 + gap, frame.top()}, false};
    const Side left{{frame.left() - gap - w, frame.top()}, false};
    // The side away from the region first; the region lies on one side
    // only, so the other sides are free of it too.
    Side sides[3] = {below, right, left};
    switch (location) {
    case ID_SOURCE_BOTTOM: sides[0] = above; break;
    case ID_SOURCE_LEFT: sides[0] = right, sides[1] = below, sides[2] = above; break;
    case ID_SOURCE_RIGHT: sides[0] = left, sides[1] = below, sides[2] = above; break;
    default: break;
    }
    // Slid along the window's edge into the screen, never across the window.
    auto slide = [&](const Side& side) {
        QPoint p = side.at;
        if (side.alongX)
            p.setX(std::max(screen.left(), std::min(p.x(), screen.right() + 1 - w)));
        else
            p.setY(std::max(screen.top(), std::min(p.y(), screen.bottom() + 1 - h)));
        return p;
    };
    for (const Side& side : sides) {
        const QPoint p = slide(side);
        if (screen.contains(QRect(p, dialog))) return p;
    }
    return slide(sides[0]);
}
