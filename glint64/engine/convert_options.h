// CConvertOptions: how the modes that choose colours match and dither.
//
// A plain record set on the picture buffer before Convert. A default-made
// record is the converter's original behaviour: the five original modes
// convert exactly as they always have. The name tables tie each choice to
// the word the command line and the profile use for it.
#pragma once

#include <optional>
#include <string_view>

#include "glint64/engine/mode_codes.h"

// How colours are matched in FLI and interlaced FLI. The two cell modes
// always match perceptually.
enum class MatchRule : int {
    Classic = 0,     // RGB distance to the glint palette, then the FLI votes
    Perceptual = 1,  // colours chosen per cell and line by perceptual error
};

// The RGB values the sixteen colour numbers are matched against and drawn in.
enum class PaletteId : int {
    Glint = 0,  // the converter's own, very saturated palette
    Pepto = 1,
    Colodore = 2,
};

// Dithering of the perceptual conversions. Classic is the original error
// diffusion (its weights, row by row); None maps every pixel to its nearest
// allowed colour.
enum class DitherKind : int {
    Classic = 0,
    FloydSteinberg = 1,  // serpentine
    Atkinson = 2,
    Bayer4 = 3,
    Bayer8 = 4,
    BlueNoise = 5,
    None = 6,
};

struct CConvertOptions {
    MatchRule match = MatchRule::Classic;
    PaletteId palette = PaletteId::Glint;
    DitherKind dither = DitherKind::Classic;
    // Multicolour-cells background: -1 lets the converter choose, 0..15 fixes it.
    int background = -1;
    // A quicker, slightly coarser colour search for live repaints.
    bool fast = false;

    bool operator==(const CConvertOptions&) const = default;
};

template <typename Value>
struct OptionName {
    Value value;
    const char* name;
};

inline constexpr OptionName<MatchRule> kMatchNames[] = {
    {MatchRule::Classic, "classic"},
    {MatchRule::Perceptual, "perceptual"},
};

inline constexpr OptionName<PaletteId> kPaletteNames[] = {
    {PaletteId::Glint, "glint"},
    {PaletteId::Pepto, "pepto"},
    {PaletteId::Colodore, "colodore"},
};

inline constexpr OptionName<DitherKind> kDitherNames[] = {
    {DitherKind::Classic, "classic"},   {DitherKind::FloydSteinberg, "floyd-steinberg"},
    {DitherKind::Atkinson, "atkinson"}, {DitherKind::Bayer4, "bayer4"},
    {DitherKind::Bayer8, "bayer8"},     {DitherKind::BlueNoise, "blue-noise"},
    {DitherKind::None, "none"},
};

// The value of a name, or nothing for an unknown name.
template <typename Value, std::size_t N>
constexpr std::optional<Value> OptionByName(const OptionName<Value> (&table)[N],
                                            std::string_view name) {
    for (const auto& row : table)
        if (name == row.name) return row.value;
    return std::nullopt;
}

// The name of a value; null for a value outside the table.
template <typename Value, std::size_t N>
constexpr const char* OptionNameOf(const OptionName<Value> (&table)[N], Value value) {
    for (const auto& row : table)
        if (row.value == value) return row.name;
    return nullptr;
}

// The value of a stored number, or nothing when the number is none of the
// table's (a damaged profile).
template <typename Value, std::size_t N>
constexpr std::optional<Value> OptionByNumber(const OptionName<Value> (&table)[N], int number) {
    for (const auto& row : table)
        if (int(row.value) == number) return row.value;
    return std::nullopt;
}

// True when the mode chooses colours with perceptual matching under these
// options: always the two cell modes, FLI and interlaced FLI when asked.
constexpr bool MatchesPerceptually(C64Mode mode, MatchRule match) {
    if (mode == ModeHiresCells || mode == ModeMulticolourCells) return true;
    return match == MatchRule::Perceptual && (mode == ModeFli || mode == ModeFliInterlaced);
}

// The dither a front end should use when the user chose none: the one that
// measures best for perceptual matching, the original diffusion otherwise.
constexpr DitherKind DefaultDitherFor(C64Mode mode, MatchRule match) {
    return MatchesPerceptually(mode, match) ? DitherKind::FloydSteinberg : DitherKind::Classic;
}
