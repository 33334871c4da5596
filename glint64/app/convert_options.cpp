/*
 * Parses the glint64-convert command line against one table whose rows hold an option's name, its
 * value label, its help text and a lambda storing the value in ConvertOptions. ParseConvertOptions
 * resets the result, loads a fresh profile's settings, then looks up each "--" argument, takes its
 * value inline or from the next argument and applies it, collecting the rest as file names. After
 * the walk it checks dither against mode and match, format against mode, --decode against files,
 * and derives the second FLI name. ConvertUsage prints the same table as help.
 */
#include "glint64/app/convert_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "glint64/engine/mode_codes.h"
#include "glint64/engine/profile.h"
#include "glint64/output/paint_files.h"

namespace {

// Indexed by C64 colour number: ColourByName returns the index of the matching name, so this order
// is the colour numbering.
constexpr const char* kColourNames[16] = {
    "black", "white",       "red",        "cyan",       "purple",    "green",
    "blue",  "yellow",      "orange",     "brown",      "light-red", "dark-grey",
    "grey",  "light-green", "light-blue", "light-grey",
};

// Succeeds only when the whole text is a decimal integer within [low, high]; from_chars takes a
// leading minus but no plus sign or spaces, and a number too large for int fails on its error
// code. value is written only on success.
bool ParseInt(const std::string& text, int low, int high, int& value) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    value = v;
    return true;
}

// A range bound as the messages show it: "0.1", "3.0".
std::string RealText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

bool ParseReal(const std::string& text, double low, double high, double& value) {
    // Refused first because strtod would read nothing, leave end at the terminator and let the
    // check below pass with 0.
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // end must reach the terminator, so "1.5x" fails; isfinite refuses "inf" and "nan", which
    // strtod reads and NaN would pass both range tests. strtod does skip leading spaces.
    if (*end != '\0' || !std::isfinite(v) || v < low || v > high) return false;
    value = v;
    return true;
}

// Names of a table, "a, b or c".
template <typename Value, std::size_t N>
std::string NameList(const OptionName<Value> (&table)[N]) {
    std::string list;
    for (std::size_t i = 0; i < N; ++i)
        list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(table[i].name);
    return list;
}

// One row per option. `value` names the argument in the help text (empty for
// a flag; in brackets when it may be left out, and then the next argument is
// taken only when it is one of the value's names); `apply` stores it and
// returns false with `error` set on a bad value.
struct OptionEntry {
    const char* name;
    const char* value;
    const char* help;
    std::function<bool(ConvertOptions&, const std::string&, std::string&)> apply;
};

// On failure field keeps its old value, since ColourByName writes only on a match.
bool SetColour(int& field, const std::string& v, std::string& error) {
    if (ColourByName(v, field)) return true;
    error = "'" + v + "' is no C64 colour (0 to 15 or a name such as light-blue)";
    return false;
}

bool SetPercent(int& field, int high, const std::string& v, std::string& error, const char* what) {
    if (ParseInt(v, 0, high, field)) return true;
    error = std::string(what) + " must be a whole number from 0 to " + std::to_string(high);
    return false;
}

// Built once, on first call; row order is the --help order. A row may set several fields, as
// --saturation does.
const std::vector<OptionEntry>& Options() {
    static const std::vector<OptionEntry> table = {
        {"mode", "MODE",
         "hires, multicolour, multicolour-interlaced, fli, fli-interlaced, hires-cells\n"
         "or multicolour-cells (default hires)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             if (ModeByName(v, o.settings.Mode)) return true;
             e = "unknown mode '" + v + "'";
             return false;
         }},
        {"resize", "HOW",
         "fit (keep the aspect ratio, black borders), crop (top-left 320x200)\n"
         "or stretch (fill 320x200) (default fit)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             if (v == "fit")
                 o.resize = FitMode::Fit;
             else if (v == "crop")
                 o.resize = FitMode::Crop;
             else if (v == "stretch")
                 o.resize = FitMode::Stretch;
             else {
                 e = "--resize takes fit, crop or stretch, not '" + v + "'";
                 return false;
             }
             return true;
         }},
        {"format", "FORMAT",
         "prg (Glint64's bitmap files), koala (Koala Painter, multicolour and\n"
         "multicolour-cells) or art (Art Studio, hires and hires-cells) (default prg)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             if (v == "prg")
                 o.format = OutputFormat::Prg;
             else if (v == "koala")
                 o.format = OutputFormat::Koala;
             else if (v == "art")
                 o.format = OutputFormat::ArtStudio;
             else {
                 e = "--format takes prg, koala or art, not '" + v + "'";
                 return false;
             }
             return true;
         }},
        {"decode", "FILE",
         "turn a Koala, Art Studio or Glint64 bitmap file back into the --preview\n"
         "picture, in the --palette, instead of converting (Glint64's hires and\n"
         "multicolour files take --mode and the colours; the cell files carry theirs)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             // --decode= gives an empty value, refused because an empty decode field means
             // convert.
             if (v.empty()) {
                 e = "--decode needs a file name";
                 return false;
             }
             o.decode = v;
             return true;
         }},
        {"preview", "FILE", "also write the converted picture as PNG (BMP if FILE ends in .bmp)",
         [](ConvertOptions& o, const std::string& v, std::string&) {
             o.preview = v;
             return true;
         }},
        {"second", "FILE",
         "second file of fli-interlaced (default: OUTPUT with -2 before its extension)",
         [](ConvertOptions& o, const std::string& v, std::string&) {
             o.second = v;
             return true;
         }},
        {"dither", "[KIND]",
         "dithering (default on). KIND: classic, floyd-steinberg, atkinson, bayer4,\n"
         "bayer8, blue-noise or none (same as --no-dither); the modes that choose\n"
         "colours perceptually take any KIND (default floyd-steinberg), the others\n"
         "classic or none",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             // Empty when --dither had no kind after it: dithering goes on, the kind stays as it
             // was and is not marked as given.
             if (v.empty()) {
                 o.settings.Dithering = true;
                 return true;
             }
             const auto kind = OptionByName(kDitherNames, v);
             if (!kind) {
                 e = "--dither takes " + NameList(kDitherNames) + ", not '" + v + "'";
                 return false;
             }
             // none only turns dithering off and records no kind, so the mode's default kind is
             // still set after the loop; any other kind is stored and marked, which subjects it to
             // the mode check there.
             o.settings.Dithering = *kind != DitherKind::None;
             if (*kind != DitherKind::None) {
                 o.engine.dither = *kind;
                 o.ditherKindGiven = true;
             }
             return true;
         }},
        {"match", "RULE",
         "colour matching of fli and fli-interlaced: classic (RGB distance, then\n"
         "votes) or perceptual (colours chosen per cell and line by perceptual\n"
         "error) (default classic; the -cells modes are always perceptual)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             const auto match = OptionByName(kMatchNames, v);
             if (!match) {
                 e = "--match takes " + NameList(kMatchNames) + ", not '" + v + "'";
                 return false;
             }
             o.engine.match = *match;
             return true;
         }},
        {"palette", "PALETTE",
         "glint (the converter's own), pepto or colodore: the RGB values matched\n"
         "against and drawn in the preview (default glint)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             const auto palette = OptionByName(kPaletteNames, v);
             if (!palette) {
                 e = "--palette takes " + NameList(kPaletteNames) + ", not '" + v + "'";
                 return false;
             }
             o.engine.palette = *palette;
             return true;
         }},
        {"no-dither", "", "no dithering",
         [](ConvertOptions& o, const std::string&, std::string&) {
             o.settings.Dithering = false;
             return true;
         }},
        {"invert", "", "invert the picture before converting (default off)",
         [](ConvertOptions& o, const std::string&, std::string&) {
             o.settings.Invert = true;
             return true;
         }},
        {"optimise-border", "", "let FLI choose the border and background colour (default on)",
         [](ConvertOptions& o, const std::string&, std::string&) {
             o.settings.OptimizeBorderFLI = true;
             return true;
         }},
        {"no-optimise-border", "", "FLI uses the --border colour as background",
         [](ConvertOptions& o, const std::string&, std::string&) {
             o.settings.OptimizeBorderFLI = false;
             return true;
         }},
        {"border", "COLOUR", "border colour, $D020 (default 0, black)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             return SetColour(o.settings.d020, v, e);
         }},
        {"background", "COLOUR",
         "background, $D021 (default 11, dark-grey); multicolour-cells: the fixed\n"
         "background of the whole picture (default: the converter chooses)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             // A bad colour fails the whole parse, so this mark matters only with a valid colour.
             o.backgroundGiven = true;
             return SetColour(o.settings.d021, v, e);
         }},
        {"picture", "COLOUR", "hires picture colour, $D800 (default 15, light-grey)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             return SetColour(o.settings.d800, v, e);
         }},
        {"multi01", "COLOUR", "multicolour bit pair %01 (default 11, dark-grey)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             return SetColour(o.settings.MULTI01, v, e);
         }},
        {"multi10", "COLOUR", "multicolour bit pair %10 (default 12, grey)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             return SetColour(o.settings.MULTI10, v, e);
         }},
        {"multi11", "COLOUR", "multicolour bit pair %11 (default 15, light-grey)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             return SetColour(o.settings.MULTI11, v, e);
         }},
        {"saturation", "PERCENT",
         "saturation 0 to 400 (default off; 100 leaves colours as they are)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             // Clears what --max-saturation sets, so whichever of the two comes last decides.
             o.settings.EnableSaturation = true;
             o.settings.MaxSaturation = 0;
             return SetPercent(o.settings.Saturation, 400, v, e, "--saturation");
         }},
        {"max-saturation", "", "push every colour to its maximum saturation (slow; default off)",
         [](ConvertOptions& o, const std::string&, std::string&) {
             o.settings.EnableSaturation = true;
             o.settings.MaxSaturation = 1;
             return true;
         }},
        {"gamma", "GAMMA", "gamma correction 0.1 to 3.0 (default off; 1.0 changes nothing)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             o.settings.EnableGamma = true;
             if (ParseReal(v, kGammaMin, kGammaMax, o.settings.Gamma)) return true;
             e = "--gamma must be a number from " + RealText(kGammaMin) + " to " +
                 RealText(kGammaMax);
             return false;
         }},
        {"contrast", "LEVEL", "contrast 0 to 100 (default off; 50 is neutral)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             o.settings.EnableContrast = true;
             return SetPercent(o.settings.Contrast, 100, v, e, "--contrast");
         }},
        {"brightness", "LEVEL", "brightness 0 to 100 (default off; 50 is neutral)",
         [](ConvertOptions& o, const std::string& v, std::string& e) {
             // Sets the same EnableContrast flag as --contrast, so either option enables it.
             o.settings.EnableContrast = true;
             return SetPercent(o.settings.Brightness, 100, v, e, "--brightness");
         }},
        {"help", "", "show this text",
         [](ConvertOptions& o, const std::string&, std::string&) {
             o.help = true;
             return true;
         }},
        {"version", "", "show the version",
         [](ConvertOptions& o, const std::string&, std::string&) {
             o.version = true;
             return true;
         }},
    };
    return table;
}

}  // namespace

bool ModeByName(const std::string& name, int& modeCommand) {
    const C64Mode mode = ModeOfName(name);
    if (mode == ModeNone) return false;
    modeCommand = CommandOf(mode);
    return true;
}

const char* ModeName(int modeCommand) {
    const ModeNames* names = NamesOf(ModeCodeOf(modeCommand));
    return names ? names->name : "none";
}

bool ColourByName(const std::string& name, int& number) {
    // A number 0 to 15 is tried first, then the names, matched exactly: "Light-Blue" fails.
    if (ParseInt(name, 0, 15, number)) return true;
    for (int n = 0; n < 16; ++n)
        if (name == kColourNames[n]) {
            number = n;
            return true;
        }
    return false;
}

std::string DefaultSecondName(const std::string& output) {
    // Looks at the last path segment only: "pic.prg" gives "pic-2.prg", "dir.v/pic" (dot before
    // the slash) gives "dir.v/pic-2", and "dir/.hidden" (dot first in the name, no extension)
    // gives "dir/.hidden-2".
    const auto slash = output.find_last_of('/');
    const auto dot = output.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        return output + "-2";
    return output.substr(0, dot) + "-2" + output.substr(dot);
}

bool ParseConvertOptions(const std::vector<std::string>& args, ConvertOptions& out,
                         std::string& error) {
    // Reset first so nothing of an earlier parse survives; the block ends the fresh profile's life
    // once its settings are loaded.
    out = ConvertOptions{};
    {
        CMemoryProfile fresh;
        out.settings.Load(fresh);
    }
    std::vector<std::string> files;
    // Set by a bare "--": every later argument is a file name, even one starting with a dash.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A dash followed by more, without a second dash, is a short option and refused; a lone
        // "-" is kept as a file name.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
                error = "unknown option '" + arg + "' (options are spelt --name)";
                return false;
            }
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg.substr(2), value;
        bool inlineValue = false;
        // Splits at the first '=', so --preview=a=b.png names the file "a=b.png".
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            inlineValue = true;
        }
        const OptionEntry* option = nullptr;
        for (const auto& o : Options())
            if (name == o.name) option = &o;
        if (!option) {
            error = "unknown option '--" + name + "'";
            return false;
        }
        // The value label decides: empty means a flag, '[' an optional value, anything else a
        // required one.
        const bool takesValue = option->value[0] != '\0';
        const bool optionalValue = option->value[0] == '[';
        if (optionalValue && !inlineValue) {
            // The next argument is the value only when it is one of its names.
            if (i + 1 < args.size() && OptionByName(kDitherNames, args[i + 1])) value = args[++i];
        } else if (takesValue && !inlineValue) {
            if (i + 1 >= args.size()) {
                error = "--" + name + " needs a value";
                return false;
            }
            // Taken whatever it is: "--preview --help" names the preview "--help".
            value = args[++i];
        } else if (!takesValue && inlineValue) {
            error = "--" + name + " takes no value";
            return false;
        }
        // A failing row stops the parse at once, leaving out partly filled and error holding that
        // row's message.
        if (!option->apply(out, value, error)) return false;
    }
    // Help and version skip every check after the loop, so they need no file names.
    if (out.help || out.version) return true;
    const C64Mode mode = ModeCodeOf(out.settings.Mode);
    const bool perceptual = MatchesPerceptually(mode, out.engine.match);
    // A given kind other than classic needs perceptual matching; --dither none never reaches this
    // check, since it records no kind.
    if (!out.ditherKindGiven) {
        out.engine.dither = DefaultDitherFor(mode, out.engine.match);
    } else if (!perceptual && out.engine.dither != DitherKind::Classic) {
        error = std::string("--dither ") + OptionNameOf(kDitherNames, out.engine.dither) +
                " needs --mode hires-cells, multicolour-cells or --match perceptual"
                " (the other modes dither classic or none)";
        return false;
    }
    // Only multicolour-cells takes a fixed background, and only one given with --background; & 15
    // keeps it to the 16 colours.
    if (mode == ModeMulticolourCells && out.backgroundGiven)
        out.engine.background = out.settings.d021 & 15;
    // Decode writes only the preview, so it needs --preview and no positional names, and skips the
    // format checks.
    if (!out.decode.empty()) {
        if (!files.empty()) {
            error = "--decode takes no other file names (write the picture with --preview)";
            return false;
        }
        if (out.preview.empty()) {
            error = "--decode needs --preview OUT.png";
            return false;
        }
        // Decoding "pic.prg" in interlaced FLI also reads "pic-2.prg" unless --second names
        // another file.
        if (out.second.empty() && out.settings.Mode == ID_MODE_FLI_INTERLACED)
            out.second = DefaultSecondName(out.decode);
        return true;
    }
    if (out.format == OutputFormat::Koala && !HasKoalaFile(mode)) {
        error = std::string("--format koala needs --mode multicolour or multicolour-cells, not ") +
                ModeName(out.settings.Mode);
        return false;
    }
    if (out.format == OutputFormat::ArtStudio && !HasArtStudioFile(mode)) {
        error = std::string("--format art needs --mode hires or hires-cells, not ") +
                ModeName(out.settings.Mode);
        return false;
    }
    // Exactly two positional names, input then output.
    if (files.size() != 2) {
        error =
            files.size() < 2 ? "give an input picture and an output file" : "too many file names";
        return false;
    }
    out.input = files[0];
    out.output = files[1];
    if (out.second.empty() && mode == ModeFliInterlaced) out.second = DefaultSecondName(out.output);
    return true;
}

std::string ConvertUsage() {
    std::string text =
        "Usage: glint64-convert [options] INPUT OUTPUT.prg\n"
        "       glint64-convert [options] --decode FILE --preview OUT.png\n"
        "Converts a PNG, JPEG or BMP picture into a C64 bitmap file (two files\n"
        "for fli-interlaced) exactly as Glint64's \"Save C64 bitmap(s)\" writes them,\n"
        "or into a Koala Painter or Art Studio file with --format.\n"
        "COLOUR is a C64 colour number 0 to 15 or its name: black, white, red,\n"
        "cyan, purple, green, blue, yellow, orange, brown, light-red, dark-grey,\n"
        "grey, light-green, light-blue, light-grey.\n\nOptions:\n";
    for (const auto& o : Options()) {
        std::string head = std::string("  --") + o.name;
        if (o.value[0]) head += std::string(" ") + o.value;
        // Pads the option column to 26 characters so help texts start in one column: "  --border
        // COLOUR" (17) gets 9 spaces. A head of 26 or more ends its line and the help starts on
        // the next, indented 26.
        if (head.size() < 26)
            head.resize(26, ' ');
        else
            head += "\n" + std::string(26, ' ');
        std::string help = o.help;
        // Indents each continuation line by 26 spaces; the search restarts 27 characters on, past
        // the line break and the spaces just added.
        for (std::size_t p = 0; (p = help.find('\n', p)) != std::string::npos; p += 27)
            help.insert(p + 1, std::string(26, ' '));
        text += head + help + "\n";
    }
    return text;
}
