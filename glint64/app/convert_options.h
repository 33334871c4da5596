// Command line of glint64-convert: GNU-style long options ("--name value" or
// "--name=value") described by one table, plus two positional arguments.
#pragma once

#include <string>
#include <vector>

#include "glint64/app/picture_fit.h"
#include "glint64/engine/convert_options.h"
#include "glint64/engine/settings.h"

// What OUTPUT is: the PRG file(s) of the save-bitmaps command, or a file of a
// C64 paint program.
enum class OutputFormat {
    Prg,        // Glint64's own bitmap files
    Koala,      // Koala Painter, multicolour mode only
    ArtStudio,  // Art Studio hires, hires mode only
};

struct ConvertOptions {
    std::string input;    // picture file to read
    std::string output;   // first (or only) output file
    std::string second;   // second PRG file of interlaced FLI; empty: derived from output
    std::string preview;  // PNG (or .bmp) of the converted picture; empty: none
    FitMode resize = FitMode::Fit;
    OutputFormat format = OutputFormat::Prg;
    // C64 picture file to turn back into the --preview picture instead of
    // converting; empty: convert.
    std::string decode;
    bool help = false;
    bool version = false;
    // Every setting of the record, starting from those of a fresh profile.
    CSettings settings;
    // Matching, palette and dither. Without --dither KIND the dither is the
    // mode's default (DefaultDitherFor); multicolour-cells takes --background
    // as its fixed background only when it is given.
    CConvertOptions engine;
    // Whether --dither KIND and --background were given.
    bool ditherKindGiven = false;
    bool backgroundGiven = false;
};

// Parses the arguments after the program name. Returns false with a one-line
// reason on a bad option, a bad value, a format the mode cannot be written in
// or a wrong number of files (two to convert, none with --decode).
bool ParseConvertOptions(const std::vector<std::string>& args, ConvertOptions& out,
                         std::string& error);

// The --help text: usage, every option and its default.
std::string ConvertUsage();

// The name of the second file of interlaced FLI when none is given: the
// output name with "-2" before its extension ("pic.prg" -> "pic-2.prg").
std::string DefaultSecondName(const std::string& output);

// Settings values by name: modes and C64 colours.
bool ModeByName(const std::string& name, int& modeCommand);
const char* ModeName(int modeCommand);
bool ColourByName(const std::string& name, int& number);
