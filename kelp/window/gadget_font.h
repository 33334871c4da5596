// The font of Kelp's windows. Their gadgets sit at fixed pixel places and
// sizes, so the font is set in pixels too: the dialog font at 11 pixels, in
// its condensed cut where the system has one, fits every caption into its
// gadget whatever the screen's dots per inch.
#pragma once

#include <QFont>

#include "common/ui/dialog_units.h"

namespace kelp {

inline QFont gadgetFont() {
    QFont f = ui::DialogFont();
    f.setPixelSize(11);
    f.setStretch(QFont::Condensed);
    return f;
}

}  // namespace kelp
