// The engine calls of one live-view repaint after the grab, driven by the
// settings record: the enabled adjustments, the six colour slots and Convert.
// The live view and the batch converter both go through here, so they
// produce the same picture from the same settings.
#pragma once

#include "glint64/engine/picture_buffer.h"
#include "glint64/engine/settings.h"

// Sets the six colour slots from the settings' colour numbers. Only the low
// four bits of each number are used, so a damaged profile never reads
// outside the palette.
void SetColourSlots(CPictureBuffer& picture, const CSettings& settings);

// Adjusts, sets the colour slots and converts the grabbed picture.
void AdjustAndConvert(CPictureBuffer& picture, const CSettings& settings);
