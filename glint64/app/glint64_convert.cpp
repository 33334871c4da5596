// glint64-convert: converts picture files into C64 bitmap files in batch.
//
// Reads a PNG, JPEG or BMP picture, brings it to 320 x 200, runs the same
// engine calls as the live view of Glint64 (grab, adjustments, colour slots,
// Convert) with settings given as options, and writes the PRG file(s) the
// save-bitmaps command would write (or a Koala Painter or Art Studio file),
// plus an optional preview picture and self-displaying program. With
// --decode it reads such a file back and writes its picture instead.
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/picture_io.h"
#include "common/version.h"
#include "glint64/app/convert_options.h"
#include "glint64/app/picture_fit.h"
#include "glint64/engine/conversion_pipeline.h"
#include "glint64/engine/memory_grab_source.h"
#include "glint64/output/bitmap_files.h"
#include "glint64/output/exe_builder.h"
#include "glint64/output/paint_files.h"
#include "glint64/output/picture_file_reader.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "glint64-convert: %s\n", message.c_str());
    return 1;
}

// Two names of one file, however spelled ("./o.prg" and "o.prg" before
// o.prg exists, a link and its target).
bool SameFile(const std::string& a, const std::string& b) { return common::same_output(a, b); }

bool EndsWith(const std::string& s, const char* tail) {
    const std::string t = tail;
    if (s.size() < t.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - t.size() + i])) != t[i])
            return false;
    return true;
}

common::RgbImage PreviewOf(const CPictureBuffer& picture) {
    common::RgbImage image;
    image.width = CPictureBuffer::Width;
    image.height = CPictureBuffer::Height;
    image.rgb.resize(std::size_t(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* px = picture.PixelAt(x, y);
            std::uint8_t* out = image.pixel(x, y);
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
        }
    return image;
}

// Takes "--exe FILE" (or "--exe=FILE") out of the arguments: the
// self-displaying program to write besides the bitmap file(s).
bool TakeExeOption(std::vector<std::string>& args, std::string& exe, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") break;
        if (args[i] == "--exe") {
            if (i + 1 >= args.size()) {
                error = "--exe needs a value";
                return false;
            }
            exe = args[i + 1];
            args.erase(args.begin() + i, args.begin() + i + 2);
            --i;
        } else if (args[i].rfind("--exe=", 0) == 0) {
            exe = args[i].substr(6);
            if (exe.empty()) {
                error = "--exe needs a value";
                return false;
            }
            args.erase(args.begin() + i);
            --i;
        }
    }
    return true;
}

// The preview picture as a file in memory: BMP when the name ends in .bmp,
// PNG otherwise.
bool EncodePreview(const std::string& path, const common::RgbImage& image,
                   std::vector<std::uint8_t>& bytes, std::string& error) {
    if (EndsWith(path, ".bmp")) {
        bytes = common::encode_bmp24(image);
        return true;
    }
    if (common::encode_png(image, bytes, &error)) return true;
    error = path + ": " + error;
    return false;
}

// One file of the run's output, complete in memory before anything is
// written, with the line that reports it.
struct Output {
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::string report;
};

// Checks before any work that every output can be written, so a bad folder
// costs no conversion.
bool CheckWritable(const std::vector<std::string>& paths, std::string& error) {
    for (const std::string& path : paths)
        if (!common::OutputSet::check_writable(path, &error)) {
            error = path + ": " + error;
            return false;
        }
    return true;
}

// Writes every output all or nothing: each goes to a temporary file beside
// its target, and only when all are complete are they renamed into place. A
// failure (a full disk, say) leaves every earlier file as it was and none of
// the new set.
bool WriteAll(const std::vector<Output>& outputs, std::string& error) {
    common::OutputSet set;
    for (const Output& o : outputs)
        if (!set.add(o.path, o.bytes, &error)) {
            error = o.path + ": " + error;
            return false;
        }
    if (!set.commit(&error)) return false;
    for (const Output& o : outputs)
        std::printf("wrote %s (%s)\n", o.path.c_str(), o.report.c_str());
    return true;
}

std::string Describe(std::size_t size, const char* what, unsigned loadAddress) {
    char text[96];
    std::snprintf(text, sizeof text, "%zu bytes, %s%sloads at $%04X", size, what, *what ? ", " : "",
                  loadAddress);
    return text;
}

// The largest file the reader accepts (an FLI file); anything longer is read
// no further.
constexpr std::size_t kLargestPictureFile = 17388;

bool ReadPictureFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    bool tooLong = false;
    if (common::read_file_limited(path, kLargestPictureFile, bytes, tooLong, &error)) return true;
    error = path + ": " +
            (tooLong ? "too long for a C64 picture file (more than 17,388 bytes)" : error);
    return false;
}

// --decode: reads a Koala, Art Studio or Glint64 file and writes its picture.
int Decode(const ConvertOptions& options) {
    std::string error;
    for (const std::string* name : {&options.decode, &options.second})
        if (!name->empty() && SameFile(options.preview, *name))
            return Fail(options.preview + ": would overwrite the file being decoded");
    if (!CheckWritable({options.preview}, error)) return Fail(error);
    std::vector<std::uint8_t> file, second;
    if (!ReadPictureFile(options.decode, file, error)) return Fail(error);
    C64PictureChoices choices;
    choices.bitmapMode = ModeCodeOf(options.settings.Mode);
    choices.colours = ColoursOf(options.settings);
    // An FLI file takes its second field along when there is one to take.
    const bool fliFile = file.size() >= 2 && (file[0] | file[1] << 8) == 0x3FFE;
    if (fliFile && !options.second.empty()) {
        if (!ReadPictureFile(options.second, second, error)) return Fail(error);
        choices.secondField = second;
    }
    C64Picture picture;
    if (!ReadC64Picture(file, choices, picture, error)) {
        // The reader's faults of the second field are named by that file.
        const bool secondFault = !second.empty() && error.rfind("the second field", 0) == 0;
        return Fail((secondFault ? options.second : options.decode) + ": " + error);
    }
    common::RgbImage image;
    image.width = C64Picture::Width;
    image.height = C64Picture::Height;
    image.rgb = C64PictureRgb(picture, options.engine.palette);
    std::printf("%s: %s picture\n", options.decode.c_str(), C64PictureKindName(picture.kind));
    Output preview{options.preview, {}, "preview"};
    if (!EncodePreview(options.preview, image, preview.bytes, error) || !WriteAll({preview}, error))
        return Fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ConvertOptions options;
    std::string error;
    std::string exe;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!TakeExeOption(args, exe, error) || !ParseConvertOptions(args, options, error)) {
        std::fprintf(stderr, "glint64-convert: %s\nTry 'glint64-convert --help'.\n", error.c_str());
        return 1;
    }
    if (options.version && !options.help) return common::print_version("glint64-convert");
    if (options.help) {
        std::fputs(ConvertUsage().c_str(), stdout);
        std::fputs(
            "  --exe FILE              also write a self-displaying C64 program: the viewer\n"
            "                          of the mode with the picture behind it (LOAD and RUN)\n",
            stdout);
        return 0;
    }
    if (!options.decode.empty()) {
        if (!exe.empty()) return Fail("--exe cannot be used with --decode");
        return Decode(options);
    }
    const C64Mode mode = ModeCodeOf(options.settings.Mode);
    const int files = options.format == OutputFormat::Prg ? BitmapFileCount(mode) : 1;
    std::vector<std::string> outputs = {options.output};
    if (files == 2) outputs.push_back(options.second);
    if (!options.preview.empty()) outputs.push_back(options.preview);
    if (!exe.empty()) outputs.push_back(exe);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (SameFile(outputs[i], options.input))
            return Fail(outputs[i] + ": would overwrite the input picture");
        for (std::size_t j = 0; j < i; ++j)
            if (SameFile(outputs[i], outputs[j]))
                return Fail(outputs[i] + ": named for two outputs");
    }

    if (!CheckWritable(outputs, error)) return Fail(error);

    common::RgbImage source;
    if (!common::read_picture(options.input, source, &error)) return Fail(error);
    common::RgbImage fitted;
    if (!FitPicture(source, options.resize, CPictureBuffer::Width, CPictureBuffer::Height, fitted,
                    &error))
        return Fail(options.input + ": " + error);

    // The live view's repaint: grab, adjust, set the colour slots, convert.
    auto picture = std::make_unique<CPictureBuffer>();
    picture->Create(CPictureBuffer::Width, CPictureBuffer::Height);
    picture->Grab(CMemoryGrabSource(PixelViewOf(fitted)), 0, 0, CPictureBuffer::Width,
                  CPictureBuffer::Height);
    picture->SetConvertOptions(options.engine);
    AdjustAndConvert(*picture, options.settings);
    if (!picture->Is320x200()) return Fail("out of memory");

    std::printf("%s: %dx%d -> 320x200, %s\n", options.input.c_str(), source.width, source.height,
                ModeName(options.settings.Mode));
    // Every file complete in memory first, then all written together.
    std::vector<Output> set;
    if (options.format == OutputFormat::Prg) {
        for (int i = 0; i < files; ++i) {
            std::vector<std::uint8_t> bytes = BuildBitmapFile(*picture, mode, i);
            const std::string report = Describe(bytes.size(), "", BitmapFileLoadAddress(mode, i));
            set.push_back({outputs[i], std::move(bytes), report});
        }
    } else {
        const bool koala = options.format == OutputFormat::Koala;
        std::vector<std::uint8_t> bytes =
            koala ? BuildKoalaFile(*picture, mode, ColoursOf(options.settings))
                  : BuildArtStudioFile(*picture, mode, ColoursOf(options.settings));
        const std::string report =
            Describe(bytes.size(), koala ? "Koala Painter" : "Art Studio hires",
                     koala ? KoalaLoadAddress : ArtStudioLoadAddress);
        set.push_back({options.output, std::move(bytes), report});
    }
    if (!exe.empty()) {
        Output program{exe, {}, ""};
        if (!BuildC64Executable(*picture, options.settings, program.bytes))
            return Fail(exe + ": no viewer program for this mode");
        program.report =
            std::to_string(program.bytes.size()) + " bytes, self-displaying: LOAD and RUN";
        set.push_back(std::move(program));
    }
    if (!options.preview.empty()) {
        Output preview{options.preview, {}, "preview"};
        if (!EncodePreview(options.preview, PreviewOf(*picture), preview.bytes, error))
            return Fail(error);
        set.push_back(std::move(preview));
    }
    if (!WriteAll(set, error)) return Fail(error);
    return 0;
}
