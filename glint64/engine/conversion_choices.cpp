/*
 * Loads, saves and applies the live converter's four conversion choices, stored as whole numbers
 * in the settings section of the profile. Load starts from the defaults and takes each stored
 * number only when it names an allowed choice. OptionsFor turns the choices, the mode and the
 * record's background into the options of one conversion.
 */
#include "glint64/engine/conversion_choices.h"

namespace {

constexpr const char* kSection = CSettings::Section;

}  // namespace

void CConversionChoices::Load(CProfile& p) {
    *this = CConversionChoices{};
    if (const auto m = OptionByNumber(kMatchNames, p.GetProfileInt(kSection, "Match", 0)))
        match = *m;
    if (const auto c = OptionByNumber(kPaletteNames, p.GetProfileInt(kSection, "Palette", 0)))
        palette = *c;
    const int d = p.GetProfileInt(kSection, "DitherKind", BestDither);
    // A stored -1 ends up as BestDither whether or not OptionByNumber accepts it, because
    // rejecting it keeps the default; a stored None is refused the same way.
    if (const auto kind = OptionByNumber(kDitherNames, d); kind && *kind != DitherKind::None)
        dither = d;
    const int fixed = p.GetProfileInt(kSection, "FixedBackground", 0);
    // Any other number, such as 2, leaves the default of a chosen background.
    if (fixed == 0 || fixed == 1) fixedBackground = fixed == 1;
}

bool CConversionChoices::Save(CProfile& p) const {
    // The && chain stops at the first refused write, so the values after it are not written.
    return p.WriteProfileInt(kSection, "Match", int(match)) &&
           p.WriteProfileInt(kSection, "Palette", int(palette)) &&
           p.WriteProfileInt(kSection, "DitherKind", dither) &&
           p.WriteProfileInt(kSection, "FixedBackground", fixedBackground ? 1 : 0);
}

CConvertOptions CConversionChoices::OptionsFor(C64Mode mode, const CSettingsFields& settings,
                                               bool live) const {
    CConvertOptions options;
    options.match = match;
    options.palette = palette;
    if (!MatchesPerceptually(mode, match))
        options.dither = DitherKind::Classic;
    else if (dither == BestDither)
        options.dither = DefaultDitherFor(mode, match);
    else
        options.dither = DitherKind(dither);
    // -1 asks the conversion to choose its own background; the mask keeps a stored 17 from going
    // past colour 15 (it gives 1).
    options.background = fixedBackground ? settings.d021 & 15 : -1;
    // Only the perceptual search has a quicker form; the other conversions
    // stay exactly as they always were.
    options.fast = live && MatchesPerceptually(mode, match);
    return options;
}
