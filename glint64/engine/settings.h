// CSettings: every choice that governs the conversion, in one record.
//
// The live view reads it on every redraw, the commands change mode, source
// location and dithering, the settings dialog the rest. It is loaded from the
// profile once at start-up and written back only on request. A backup copy
// lets a cancelled dialog put the whole record back.
#pragma once

#include <optional>

#include "glint64/engine/profile.h"

// The range of each numeric value. Load() brings every value read from the
// profile into its range, so a damaged or hand-edited profile cannot carry
// a value that the dialog's sliders or the arithmetic on it cannot take.
namespace SettingsRange {
inline constexpr double GammaMin = 0.0, GammaMax = 3.0;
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
    int Location = 0;            // source location command number
    bool Dithering = false;
    int Contrast = 0;  // SettingsRange::ContrastMin..ContrastMax, 50 neutral
    bool EnableContrast = false;
    int Brightness = 0;          // SettingsRange::BrightnessMin..BrightnessMax, 50 neutral
    int d020 = 0;                // border colour number, 0..15
    int d021 = 0;                // background colour number
    int d800 = 0;                // hires picture colour number
    int MULTI01 = 0;             // multicolour %01
    int MULTI10 = 0;             // multicolour %10
    int MULTI11 = 0;             // multicolour %11
    int Mode = 0;                // conversion mode command number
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
    // A record holding the given fields and no backup.
    explicit CSettings(const CSettingsFields& fields) : CSettingsFields(fields) {}
    // Copies are whole records: fields and backup alike.
    CSettings(const CSettings&) = default;
    CSettings& operator=(const CSettings&) = default;
    virtual ~CSettings() = default;

    // The stored fields alone, as a value.
    const CSettingsFields& Fields() const { return *this; }
    // Replaces every field; the backup stays as it is.
    void SetFields(const CSettingsFields& fields) { static_cast<CSettingsFields&>(*this) = fields; }

    // Reads all 19 values, with the defaults of a fresh profile for those
    // that are missing. Each number is brought into its range (above); the
    // mode and source location, command numbers, are kept as stored.
    void Load(CProfile& profile);
    // Writes all 19 values; false when the profile refused one.
    bool Save(CProfile& profile) const;
    // Keeps a copy of every field (made when the settings dialog is shown).
    void Backup();
    // Puts the copy back, if there is one, and drops it.
    void Restore();
    bool HasBackup() const { return m_backup.has_value(); }

    // The gamma the engine should use: the stored gamma within the range the
    // dialog offers, so a damaged profile cannot turn the picture into
    // nonsense.
    double EffectiveGamma() const;

private:
    std::optional<CSettingsFields> m_backup;
};
