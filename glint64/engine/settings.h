// CSettings: every choice that governs the conversion, in one record.
//
// The live view reads it on every redraw, the commands change mode, source
// location and dithering, the settings dialog the rest (each through the
// window's one writer, which puts a whole record in force). It is loaded from
// the profile once at start-up and written back only on request.
#pragma once

#include "glint64/engine/profile.h"

// The gamma range. The picture is corrected with a gamma from kGammaMin to
// kGammaMax (EffectiveGamma), and glint64-convert takes one in that range.
// The settings dialog accepts a typed gamma from kGammaEntryMin to kGammaMax
// and keeps it corrected into range (CorrectedGamma); Load() brings a stored
// gamma into kGammaEntryMin..kGammaMax too.
inline constexpr double kGammaMin = 0.1;
inline constexpr double kGammaMax = 3.0;
inline constexpr double kGammaEntryMin = 0.0;

// What the settings dialog keeps of a gamma: kGammaMin for one that is not
// above 0 (or no number), kGammaMax for one above it, else the gamma itself.
constexpr double CorrectedGamma(double gamma) {
    if (!(gamma > 0)) return kGammaMin;
    return gamma > kGammaMax ? kGammaMax : gamma;
}

// The range of each numeric value. Load() brings every value read from the
// profile into its range, so a damaged or hand-edited profile cannot carry
// a value that the dialog's sliders or the arithmetic on it cannot take.
namespace SettingsRange {
inline constexpr double GammaMin = kGammaEntryMin, GammaMax = kGammaMax;
inline constexpr int ContrastMin = 0, ContrastMax = 100;
inline constexpr int BrightnessMin = 0, BrightnessMax = 100;
inline constexpr int SaturationMin = 0, SaturationMax = 400;
inline constexpr int ColourNumberMask =
    15;  // colour numbers: their low four bits, as the pipeline uses them
}  // namespace SettingsRange

// The stored fields, in their order; each is named after the profile value
// that keeps it.
struct CSettingsFields {
    double Gamma =
        0;  // gamma itself (profile: 100 times as large), SettingsRange::GammaMin..GammaMax
    bool EnableGamma = false;
    int Location = 0;  // source location command number
    bool Dithering = false;
    int Contrast = 0;  // SettingsRange::ContrastMin..ContrastMax, 50 neutral
    bool EnableContrast = false;
    int Brightness = 0;  // SettingsRange::BrightnessMin..BrightnessMax, 50 neutral
    int d020 = 0;        // border colour number, 0..15
    int d021 = 0;        // background colour number
    int d800 = 0;        // hires picture colour number
    int MULTI01 = 0;     // multicolour %01
    int MULTI10 = 0;     // multicolour %10
    int MULTI11 = 0;     // multicolour %11
    int Mode = 0;        // conversion mode command number
    bool Invert = false;
    bool EnableSaturation = false;
    int Saturation = 0;     // percent, SettingsRange::SaturationMin..SaturationMax
    int MaxSaturation = 0;  // 1: search the maximum saturation, 0: use Saturation
    bool OptimizeBorderFLI = false;

    bool operator==(const CSettingsFields&) const = default;
};

class CSettings : public CSettingsFields {
public:
    // Profile section that holds the values.
    static constexpr const char* Section = "Settings";

    CSettings() = default;
    // A record holding the given fields.
    explicit CSettings(const CSettingsFields& fields) : CSettingsFields(fields) {}
    CSettings(const CSettings&) = default;
    CSettings& operator=(const CSettings&) = default;
    virtual ~CSettings() = default;

    // The stored fields alone, as a value.
    const CSettingsFields& Fields() const { return *this; }
    // Replaces every field.
    void SetFields(const CSettingsFields& fields) { static_cast<CSettingsFields&>(*this) = fields; }

    // Reads all 19 values, with the defaults of a fresh profile for those
    // that are missing. Each number is brought into its range (above); the
    // mode and source location, command numbers, are kept as stored.
    void Load(CProfile& profile);
    // Writes all 19 values; false when the profile refused one.
    bool Save(CProfile& profile) const;
    // The gamma the engine should use: the stored gamma within the range the
    // dialog offers, so a damaged profile cannot turn the picture into
    // nonsense.
    double EffectiveGamma() const;
};
