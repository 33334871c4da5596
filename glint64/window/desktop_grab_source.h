// CDesktopGrabSource: grabs from the desktop for the live view.
//
// Coordinates are the desktop's (the virtual desktop spanning every screen,
// in the same units as window positions). A rectangle is put together from
// every screen it touches; whatever lies on no screen stays black. On a
// screen whose device pixel ratio is not 1 the grab comes in device pixels
// and is scaled to the rectangle's size.
#pragma once

#include "glint64/engine/grab_source.h"

class CDesktopGrabSource : public CGrabSource {
public:
    CDesktopGrabSource();

    void CopyRect(int x, int y, int cx, int cy, std::uint8_t* dest, int destStride) const override;

    // True when the last grab touched a screen but the platform handed back
    // nothing for it, or (in a Wayland session) a wholly black grab: the
    // desktop cannot be read.
    bool LastGrabEmpty() const { return m_lastEmpty; }

private:
    bool m_waylandSession;  // the desktop session is Wayland's
    mutable bool m_lastEmpty = false;
};
