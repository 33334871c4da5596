/*
 * Runs the engine steps of one conversion in a fixed order: saturation, gamma and contrast, each
 * only when enabled, then the six colour slots, then Convert with the record's mode.
 */
#include "glint64/engine/conversion_pipeline.h"

#include "glint64/engine/palette.h"

void SetColourSlots(CPictureBuffer& picture, const CSettings& s) {
    picture.m_clrD800 = C64Palette[s.d800 & 15];
    picture.m_clrD020 = C64Palette[s.d020 & 15];
    picture.m_clrD021 = C64Palette[s.d021 & 15];
    picture.m_clrMulti01 = C64Palette[s.MULTI01 & 15];
    picture.m_clrMulti10 = C64Palette[s.MULTI10 & 15];
    picture.m_clrMulti11 = C64Palette[s.MULTI11 & 15];
}

void AdjustAndConvert(CPictureBuffer& picture, const CSettings& s) {
    if (s.EnableSaturation) picture.ApplySaturation(s.Saturation, s.MaxSaturation != 0);
    if (s.EnableGamma) picture.ApplyGamma(s.EffectiveGamma());
    if (s.EnableContrast) picture.ApplyContrast(s.Contrast, s.Brightness);
    SetColourSlots(picture, s);
    // Convert runs last, so it works on the adjusted pixels and the slots set just before.
    picture.Convert(ModeCodeOf(s.Mode), s.Dithering, s.Invert, s.OptimizeBorderFLI);
}
