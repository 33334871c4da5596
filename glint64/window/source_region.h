// Where the live view grabs from: the 320 x 200 region beside the window.
#pragma once

#include <QPoint>
#include <QRect>

// Top-left corner, in desktop coordinates, of the region for a source
// location (a command number; unknown numbers grab above the window).
// `viewTopLeft` is the top-left of the view's outer rectangle (with its
// sunken edge), `frame` the whole window as the window manager draws it.
//
// The offsets of GrabOriginFor were made for classic window frames (a thin
// sizing border, a one-line caption and menu). Where the real frame reaches
// further out, the region is moved to lie just outside it instead, so the
// picture never shows the program's own window.
QPoint SourceRegionOrigin(int location, QPoint viewTopLeft, const QRect& frame);

// Where the settings dialog first appears: beside the window, on the side
// away from the region it copies (else the first other side with room), so
// the dialog never lies over the region and the live picture shows the
// desktop, not the dialog. `frame` is the window as drawn, `dialog` the
// dialog's outer size, `screen` the usable part of the screen. Returns the
// top-left of the dialog's outer rectangle, kept on the screen along the
// window's edge.
QPoint SettingsDialogOrigin(int location, const QRect& frame, const QSize& dialog,
                            const QRect& screen);
