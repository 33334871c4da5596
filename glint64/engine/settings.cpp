#include "glint64/engine/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "glint64/engine/mode_codes.h"

namespace {

// The profile keeps 100 times the gamma as an unsigned 32-bit number.
double GammaFromStored(int stored) { return std::uint32_t(stored) / 100.0; }

// Gamma x 100, truncated toward zero, as the same 32-bit pattern it is read
// back from (so every value Load can produce is written back unchanged).
int GammaToStored(double gamma) {
    double scaled = gamma * 100.0;
    if (!(scaled >= 0.0)) scaled = 0.0;  // negative or not a number
    scaled = std::min(scaled, 4294967295.0);
    return int(std::uint32_t(std::int64_t(scaled)));
}

}  // namespace

void CSettings::Load(CProfile& p) {
    const char* s = Section;
    const auto number = [&](const char* name, int fallback, int lo, int hi) {
        return std::clamp(p.GetProfileInt(s, name, fallback), lo, hi);
    };
    const auto colour = [&](const char* name, int fallback) {
        return p.GetProfileInt(s, name, fallback) & SettingsRange::ColourNumberMask;
    };
    Gamma = std::clamp(GammaFromStored(p.GetProfileInt(s, "Gamma", 100)), SettingsRange::GammaMin,
                       SettingsRange::GammaMax);
    EnableGamma = p.GetProfileInt(s, "EnableGamma", 0) != 0;
    // Mode and location are command numbers, not quantities: an unknown one
    // is kept as stored (no menu item is checked, no mode converts).
    Location = p.GetProfileInt(s, "Location", ID_SOURCE_TOP);
    Mode = p.GetProfileInt(s, "Mode", ID_MODE_HIRES);
    Dithering = p.GetProfileInt(s, "Dithering", 1) != 0;
    Contrast = number("Contrast", 50, SettingsRange::ContrastMin, SettingsRange::ContrastMax);
    EnableContrast = p.GetProfileInt(s, "EnableContrast", 0) != 0;
    Brightness =
        number("Brightness", 50, SettingsRange::BrightnessMin, SettingsRange::BrightnessMax);
    d020 = colour("d020", 0);
    d021 = colour("d021", 11);
    d800 = colour("d800", 15);
    MULTI01 = colour("MULTI01", 11);
    MULTI10 = colour("MULTI10", 12);
    MULTI11 = colour("MULTI11", 15);
    Invert = p.GetProfileInt(s, "Invert", 0) != 0;
    EnableSaturation = p.GetProfileInt(s, "EnableSaturation", 0) != 0;
    Saturation =
        number("Saturation", 100, SettingsRange::SaturationMin, SettingsRange::SaturationMax);
    MaxSaturation = p.GetProfileInt(s, "MaxSaturation", 0) != 0 ? 1 : 0;
    OptimizeBorderFLI = p.GetProfileInt(s, "OptimizeBorderFLI", 1) != 0;
}

bool CSettings::Save(CProfile& p) const {
    const char* s = Section;
    bool ok = true;
    auto put = [&](const char* name, int value) { ok = p.WriteProfileInt(s, name, value) && ok; };
    put("Gamma", GammaToStored(Gamma));
    put("EnableGamma", EnableGamma ? 1 : 0);
    put("Contrast", Contrast);
    put("EnableContrast", EnableContrast ? 1 : 0);
    put("Brightness", Brightness);
    put("d020", d020);
    put("d021", d021);
    put("d800", d800);
    put("MULTI01", MULTI01);
    put("MULTI10", MULTI10);
    put("MULTI11", MULTI11);
    put("Invert", Invert ? 1 : 0);
    put("Saturation", Saturation);
    put("EnableSaturation", EnableSaturation ? 1 : 0);
    put("MaxSaturation", MaxSaturation);
    put("OptimizeBorderFLI", OptimizeBorderFLI ? 1 : 0);
    put("Location", Location);
    put("Dithering", Dithering ? 1 : 0);
    put("Mode", Mode);
    return ok;
}

void CSettings::Backup() { m_backup = Fields(); }

void CSettings::Restore() {
    if (!m_backup) return;
    SetFields(*m_backup);
    m_backup.reset();
}

double CSettings::EffectiveGamma() const {
    if (std::isnan(Gamma)) return 1.0;
    return std::clamp(Gamma, 0.1, 3.0);
}
