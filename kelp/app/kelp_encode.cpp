// kelp-encode: encodes a video clip or a series of pictures for C64 playback
// without a window. It runs the encoder's workflow from start to end: load,
// optional motion-static filter, codebook selection (or a codebook picture),
// centroid merge, reindexing to C64 levels, and writes the raw codebook, the
// VQ table stream, the delta-coded frames and, on request, BMP previews into
// an output folder, and with --exe the clip as a self-playing C64 program.
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "common/version.h"
#include "kelp/app/frame_sources.h"
#include "kelp/app/output_files.h"
#include "kelp/app/output_names.h"
#include "kelp/app/progress_display.h"
#include "kelp/app/raw_output.h"
#include "kelp/app/status_texts.h"
#include "kelp/engine/engine.h"
#include "kelp/player/clip_program.h"

namespace {

struct Options {
    std::vector<std::string> inputs;
    std::string output = "kelp-out";
    int current_frame =
        kelp::kCurrentFrameLimits.initial + 1;  // as the "Current Frame" gadget shows it: c + 1
    int frames = kelp::kFramesLimits.initial;
    int tolerance = kelp::kToleranceLimits.initial;
    int amount = -1;  // -1: the default, or 255 with Uncomp Delta
    int iterations = kelp::kIterationsLimits.initial;
    kelp::Levels levels = kelp::Levels::Classic;
    bool dither = true;
    bool positive = false;
    int strength = -1;  // -1: the strength that goes with the output mode and the levels
    bool hires = false;
    bool interlace = false;
    bool exhaustive = false;
    bool motion_static = false;
    kelp::DeltaMethod method = kelp::DeltaMethod::X4TileBrle;
    std::string codebook;
    bool previews = false;
    bool quiet = false;
    std::string exe;  // the self-playing program, when asked for
    double fps = kelp::player::kDefaultFps;
    bool fps_given = false;
    bool fit = false;
};

const char* const kUsage =
    "Usage: kelp-encode [options] INPUT...\n"
    "Encodes a clip for C64 playback by vector quantisation.\n"
    "INPUT is one video file (AVI, MP4, MKV, MOV, GIF, ...) or one or more pictures\n"
    "(BMP, JPEG, PNG), one a frame. Frames are drawn unscaled at the top-left of a\n"
    "320 x 200 frame and turned grey.\n"
    "\n"
    "Options (defaults in brackets):\n"
    "  -o, --output DIR        output folder, created when missing [kelp-out]\n"
    "  -c, --current-frame C   first frame slot, 1..255 [1]\n"
    "  -n, --frames N          amount of frames, 1..255; no more than the input has [32]\n"
    "  -t, --tolerance T       motion-static tolerance and selection threshold, 0..256 [8]\n"
    "  -a, --amount A          codebook amount (tiles used), 2..256\n"
    "                          [256; 255 with --method uncomp, where byte 255 means\n"
    "                          an unchanged block]\n"
    "  -i, --iterations IT     centroid-merge iterations, 1..32 (IT + 1 passes) [16]\n"
    "      --levels L          how grey values go onto the C64's greys: classic\n"
    "                          (0, 68, 108, 149 by the top bits after dithering) or\n"
    "                          nearest (the four of the C64's five greys that fit\n"
    "                          the clip best, each value on its nearest one;\n"
    "                          dithered between the two around it with -s;\n"
    "                          interlaced, each pixel pair on the nearest mean of\n"
    "                          two of them) [classic]\n"
    "      --no-dither         switch ordered dithering off [on]\n"
    "      --positive-dither   add the dither offset instead of subtracting it [off]\n"
    "  -s, --strength S        dither strength, 0..3 [2; 0 with --hires, --interlace\n"
    "                          or --levels nearest]\n"
    "      --hires             hires mode, two levels (wins over --interlace) [off]\n"
    "      --interlace         interlaced multicolour mode [off]\n"
    "  -x, --exhaustive        exhaustive codebook selection (at most 8000 distinct\n"
    "                          blocks; slow for many frames) [threshold selection]\n"
    "  -m, --motion-static     make nearly unchanged blocks unchanged first [off]\n"
    "  -d, --method M          delta method: xy, x2, x4, x8 or uncomp [x4]\n"
    "      --codebook PICTURE  seed the codebook from a 128 x 128 picture instead of\n"
    "                          selecting it from the frames\n"
    "  -p, --previews          also write BMP previews (codebook and both streams)\n"
    "      --exe FILE          also write the clip as one self-playing C64 program:\n"
    "                          LOAD and RUN it, it loops until a key is pressed\n"
    "      --fps N             playback speed of that program, 1..50 frames a second\n"
    "                          [12.5, every 4th PAL frame]\n"
    "      --fit               keep the first frames that fit into the program's\n"
    "                          memory instead of refusing a clip that does not fit\n"
    "  -q, --quiet             no progress display\n"
    "  -h, --help              show this text\n"
    "      --version           show the version\n"
    "\n"
    "Files written into the output folder:\n"
    "  codebook.raw            raw codebook (2048 bytes; 4096 interlaced)\n"
    "  vqtables.raw            VQ table stream, 1024 bytes a frame\n"
    "  delta1.raw ...          one delta-coded stream per frame\n"
    "  codebook.bmp, preview.1.bmp ..., c64.1.bmp ...   with --previews\n"
    "The program of --exe is written where FILE says.\n";

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "kelp-encode: %s\n", message.c_str());
    std::exit(1);
}

// A number within the limits of field f, typed as the value + `shown_from`
// (1 for the current frame, which is typed as c + 1).
int parse_number(const char* text, const kelp::FieldLimits& f, int shown_from = 0) {
    const char* what = f.what;
    const int lo = f.min + shown_from, hi = f.max + shown_from;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi)
        fail(std::string(what) + " must be a number from " + std::to_string(lo) + " to " +
             std::to_string(hi) + ", not \"" + text + "\"");
    return int(v);
}

double parse_fps(const char* text) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v) ||
        v < kelp::player::kMinFps || v > kelp::player::kMaxFps)
        fail(std::string("the playback speed must be a number from 1 to 50, not \"") + text + "\"");
    return v;
}

kelp::DeltaMethod parse_method(const std::string& m) {
    struct Name {
        const char* name;
        kelp::DeltaMethod method;
    };
    static const Name names[] = {{"xy", kelp::DeltaMethod::XyDelta},
                                 {"x2", kelp::DeltaMethod::X2TileBrle},
                                 {"x4", kelp::DeltaMethod::X4TileBrle},
                                 {"x8", kelp::DeltaMethod::X8TileBrle},
                                 {"uncomp", kelp::DeltaMethod::UncompDelta}};
    for (const auto& n : names)
        if (m == n.name) return n.method;
    fail("unknown delta method \"" + m + "\" (use xy, x2, x4, x8 or uncomp)");
}

kelp::Levels parse_levels(const std::string& l) {
    if (l == "classic") return kelp::Levels::Classic;
    if (l == "nearest") return kelp::Levels::Nearest;
    fail("unknown levels \"" + l + "\" (use classic or nearest)");
}

// The greys of a reindexed clip as "0, 68, 149, 255".
std::string grey_names(const kelp::GreySet& g) {
    std::string text;
    for (int i = 0; i < g.count; ++i)
        text += (i ? ", " : "") + std::to_string(g.grey[std::size_t(i)]);
    return text;
}

const char* method_name(kelp::DeltaMethod m) {
    switch (m) {
    case kelp::DeltaMethod::XyDelta: return "XY Delta";
    case kelp::DeltaMethod::X2TileBrle: return "X2 Tile BRLE";
    case kelp::DeltaMethod::X4TileBrle: return "X4 Tile BRLE";
    case kelp::DeltaMethod::X8TileBrle: return "X8 Tile BRLE";
    case kelp::DeltaMethod::UncompDelta: break;
    }
    return "Uncomp Delta";
}

const char* mode_name(kelp::OutputMode m) {
    switch (m) {
    case kelp::OutputMode::Hires: return "hires";
    case kelp::OutputMode::Interlaced: return "interlaced";
    case kelp::OutputMode::Multicolour: break;
    }
    return "multicolour";
}

Options parse_options(int argc, char** argv) {
    enum {
        kNoDither = 1000,
        kLevels,
        kPositive,
        kHires,
        kInterlace,
        kCodebook,
        kExe,
        kFps,
        kFit,
        kVersion
    };
    static const option long_options[] = {
        {"output", required_argument, nullptr, 'o'},
        {"current-frame", required_argument, nullptr, 'c'},
        {"frames", required_argument, nullptr, 'n'},
        {"tolerance", required_argument, nullptr, 't'},
        {"amount", required_argument, nullptr, 'a'},
        {"iterations", required_argument, nullptr, 'i'},
        {"levels", required_argument, nullptr, kLevels},
        {"no-dither", no_argument, nullptr, kNoDither},
        {"positive-dither", no_argument, nullptr, kPositive},
        {"strength", required_argument, nullptr, 's'},
        {"hires", no_argument, nullptr, kHires},
        {"interlace", no_argument, nullptr, kInterlace},
        {"exhaustive", no_argument, nullptr, 'x'},
        {"motion-static", no_argument, nullptr, 'm'},
        {"method", required_argument, nullptr, 'd'},
        {"codebook", required_argument, nullptr, kCodebook},
        {"previews", no_argument, nullptr, 'p'},
        {"exe", required_argument, nullptr, kExe},
        {"fps", required_argument, nullptr, kFps},
        {"fit", no_argument, nullptr, kFit},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    Options o;
    opterr = 0;
    int ch;
    while ((ch = getopt_long(argc, argv, ":o:c:n:t:a:i:s:xmd:pqh", long_options, nullptr)) != -1) {
        switch (ch) {
        case 'o': o.output = optarg; break;
        case 'c': o.current_frame = parse_number(optarg, kelp::kCurrentFrameLimits, 1); break;
        case 'n': o.frames = parse_number(optarg, kelp::kFramesLimits); break;
        case 't': o.tolerance = parse_number(optarg, kelp::kToleranceLimits); break;
        case 'a': o.amount = parse_number(optarg, kelp::kAmountLimits); break;
        case 'i': o.iterations = parse_number(optarg, kelp::kIterationsLimits); break;
        case kLevels: o.levels = parse_levels(optarg); break;
        case kNoDither: o.dither = false; break;
        case kPositive: o.positive = true; break;
        case 's': o.strength = parse_number(optarg, kelp::kStrengthLimits); break;
        case kHires: o.hires = true; break;
        case kInterlace: o.interlace = true; break;
        case 'x': o.exhaustive = true; break;
        case 'm': o.motion_static = true; break;
        case 'd': o.method = parse_method(optarg); break;
        case kCodebook: o.codebook = optarg; break;
        case 'p': o.previews = true; break;
        case kExe: o.exe = optarg; break;
        case kFps:
            o.fps = parse_fps(optarg);
            o.fps_given = true;
            break;
        case kFit: o.fit = true; break;
        case 'q': o.quiet = true; break;
        case 'h': std::fputs(kUsage, stdout); std::exit(0);
        case kVersion: std::exit(common::print_version("kelp-encode"));
        case ':': fail(std::string("option ") + argv[optind - 1] + " needs a value");
        default:
            fail(std::string("unknown option ") + argv[optind - 1] + " (see kelp-encode --help)");
        }
    }
    for (int i = optind; i < argc; ++i) o.inputs.push_back(argv[i]);
    if (o.inputs.empty()) {
        std::fputs(kUsage, stderr);
        std::exit(1);
    }
    if (o.exe.empty() && (o.fps_given || o.fit)) fail("--fps and --fit only apply with --exe FILE");
    if (o.strength < 0) o.strength = kelp::strength_for_mode(o.hires, o.interlace, o.levels);
    // Uncomp Delta writes 255 for an unchanged block: its default keeps tile
    // 255 out of the codebook.
    if (o.amount < 0)
        o.amount = o.method == kelp::DeltaMethod::UncompDelta ? kelp::kAmountLimits.initial - 1
                                                              : kelp::kAmountLimits.initial;
    return o;
}

// Checks before any work that the output folder can be written: an existing
// folder must take every file of the run (a folder in the way of one is named),
// and a missing one must be possible to make (its nearest existing parent is a
// folder that takes new entries).
bool check_output_folder(const std::string& folder, const std::vector<std::string>& names,
                         std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path = folder.empty() ? fs::path(".") : fs::path(folder);
    if (fs::exists(path, ec)) {
        if (!fs::is_directory(path, ec)) {
            if (error) *error = "the output folder " + folder + " is a file";
            return false;
        }
        for (const auto& name : names) {
            std::string why;
            if (!common::OutputSet::check_writable(name, &why)) {
                if (error)
                    *error =
                        "cannot write " + name + " in the output folder " + folder + ": " + why;
                return false;
            }
        }
        return true;
    }
    fs::path parent = fs::absolute(path, ec).parent_path();
    while (!parent.empty() && !fs::exists(parent, ec) && parent != parent.root_path())
        parent = parent.parent_path();
    if (!fs::is_directory(parent, ec) || ::access(parent.c_str(), W_OK | X_OK) != 0) {
        if (error)
            *error = "cannot make the output folder " + folder + ": " + parent.string() +
                     (fs::is_directory(parent, ec) ? " cannot be written" : " is not a folder");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse_options(argc, argv);
    const int c = o.current_frame - 1;

    const auto out = [&](const char* name) {
        return (std::filesystem::path(o.output) / name).string();
    };
    std::vector<std::string> inputs = o.inputs;
    if (!o.codebook.empty()) inputs.push_back(o.codebook);
    // Every name the run may write into the output folder.
    std::vector<std::string> names = {kelp::raw_file_name(out("codebook")),
                                      kelp::raw_file_name(out("vqtables"))};
    if (o.levels == kelp::Levels::Nearest)
        names.push_back(kelp::colours_file_name(out("codebook")));
    if (o.previews) names.push_back(kelp::bmp_file_name(out("codebook")));
    {
        const int most = std::min(o.frames, kelp::kSlots - c);
        for (int i = 0; i < most; ++i) {
            names.push_back(kelp::delta_file_name(out("delta"), i));
            if (o.previews) {
                names.push_back(kelp::stream_bmp_file_name(out("preview"), i));
                names.push_back(kelp::stream_bmp_file_name(out("c64"), i));
            }
        }
    }

    // The folder is made only when there is something to write into it, but
    // whether it can be written is checked before the long work.
    std::error_code ec;
    {
        std::string error;
        if (!check_output_folder(o.output, names, &error)) fail(error);
    }
    for (const auto& input : inputs)
        if (!o.exe.empty() && common::same_output(o.exe, input))
            fail("the program " + o.exe + " would overwrite the input " + input);
    // Nor may the program be one of the folder's files, however it is spelled.
    if (!o.exe.empty())
        for (const auto& name : names)
            if (common::same_output(o.exe, name))
                fail("the program " + o.exe + " is the output file " + name +
                     " of the output folder");
    {
        // Nor may a file of the output folder replace an input: the C64
        // previews of an earlier run given back as frames, or a name there
        // that links to an input. Every name the run may write is compared.
        std::vector<std::pair<struct stat, const std::string*>> files;
        for (const auto& input : inputs) {
            struct stat in {};
            if (::stat(input.c_str(), &in) == 0) files.emplace_back(in, &input);
        }
        for (const auto& name : names) {
            struct stat st {};
            if (::stat(name.c_str(), &st) != 0) continue;  // not there yet
            for (const auto& [in, input] : files)
                if (st.st_dev == in.st_dev && st.st_ino == in.st_ino)
                    fail("the output file " + name + " would overwrite the input " + *input);
        }
    }
    if (!o.exe.empty()) {
        // A program inside an output folder that is still to be made is fine:
        // the folder was checked above and is made before anything is written.
        namespace fs = std::filesystem;
        fs::path output_folder =
            fs::absolute(o.output.empty() ? "." : o.output, ec).lexically_normal();
        if (output_folder.filename().empty())
            output_folder = output_folder.parent_path();  // "out/"
        const fs::path exe_folder = fs::absolute(o.exe, ec).lexically_normal().parent_path();
        const bool into_new_output = !fs::exists(output_folder, ec) && exe_folder == output_folder;
        std::string error;
        if (!into_new_output && !common::OutputSet::check_writable(o.exe, &error))
            fail("cannot write " + o.exe + ": " + error);
    }

    kelp::ProgressDisplay display(stderr, !o.quiet);
    const auto stop = [&](const std::string& message) {
        display.finish();
        fail(message);
    };
    const auto say = [&](const std::string& text) {
        if (!text.empty()) display.status(text);
    };

    kelp::EncoderSettings s;
    s.current_frame = c;
    s.frames = o.frames;
    s.tolerance = o.tolerance;
    s.amount = o.amount;
    s.iterations = o.iterations;
    s.dither.dither = o.dither;
    s.dither.positive = o.positive;
    s.dither.strength = o.strength;
    s.dither.mode = kelp::output_mode(o.hires, o.interlace);
    s.levels = o.levels;

    // The engine is large (two 16 MB frame stores and the selection lists).
    auto engine = std::make_unique<kelp::Engine>();

    // Runs a started job to its end, showing its progress and closing line.
    // Every step's opening line shows once, also for a step that ended
    // before the first poll.
    kelp::StepLines lines;
    const auto run = [&](bool started, const char* what, int period_ms) {
        if (!started) stop(std::string("the ") + what + " did not start");
        lines.start();
        kelp::JobOutcome outcome = engine->wait(
            s,
            [&](const kelp::JobProgress& p) {
                if (const auto text = lines.progress(p, s)) display.status(*text);
                if (p.bar >= 0) display.bar(p.bar);
            },
            period_ms);
        if (!outcome.error.empty()) stop(std::string("the ") + what + " failed: " + outcome.error);
        std::vector<std::string> shown = lines.outcome(outcome);
        // A failed load is reported once, by the caller.
        const auto* load = outcome.get<kelp::LoadResult>();
        if (load && !load->ok && !shown.empty() && shown.back() == load->error) shown.pop_back();
        for (const auto& line : shown) say(line);
        return outcome;
    };

    // Load.
    int n = 0;
    // A single input is opened once, as a local file, and told a picture or
    // a video by its first bytes; those bytes stay for the reader (a FIFO
    // cannot give them twice).
    std::shared_ptr<kelp::InputFile> single;
    bool single_picture = false;
    if (o.inputs.size() == 1) {
        single = std::make_shared<kelp::InputFile>();
        std::string error;
        if (!single->open(o.inputs[0], &error)) stop(error);
        const std::vector<std::uint8_t> head = single->peek(8);
        single_picture = kelp::picture_signature(head.data(), head.size());
    }
    if (single && !single_picture) {
        const kelp::JobOutcome loaded =
            run(kelp::start_load_video(*engine, single, s), "load", 100);
        const kelp::LoadResult& r = *loaded.get<kelp::LoadResult>();
        if (!r.ok) stop(r.error);
        if (r.stored == 0) stop(o.inputs[0] + ": no frame could be read");
        if (r.stored < r.requested) {
            display.finish();
            std::fprintf(stderr,
                         "kelp-encode: %d of %d frames could not be decoded and were skipped\n",
                         r.requested - r.stored, r.requested);
        }
        n = r.stored;
    } else {
        const int limit = std::min(o.frames, kelp::kSlots - c);
        if (int(o.inputs.size()) > limit)
            std::fprintf(stderr, "kelp-encode: using the first %d of %zu pictures\n", limit,
                         o.inputs.size());
        for (const auto& path : o.inputs) {
            if (n == limit) break;
            const auto r = single ? kelp::load_bitmap(*engine, *single, c + n)
                                  : kelp::load_bitmap(*engine, path, c + n);
            if (!r.ok) stop(r.error);
            say(kelp::load_text(r));
            ++n;
        }
    }
    s.frames = n;
    if (!o.codebook.empty()) {
        const auto r = kelp::load_codebook(*engine, o.codebook);
        if (!r.ok) stop(r.error);
        say(kelp::load_text(r));
    }
    engine->render_frame(c, s);

    if (o.motion_static) run(engine->start_motion_static(s), "motion-static filter", 100);

    // Codebook selection.
    if (o.codebook.empty()) {
        if (o.exhaustive) {
            const kelp::JobOutcome selected =
                run(engine->start_exhaustive_selection(s), "exhaustive selection", 100);
            if (selected.get<kelp::ExhaustiveSelectionResult>()->overflow)
                stop(std::string(kelp::kOverflowText) +
                     " Use fewer frames or threshold selection.");
        } else {
            // The selection button sets the codebook amount to 256 for its run.
            run(engine->start_threshold_selection(kelp::threshold_selection_settings(s)),
                "threshold selection", 100);
        }
    }

    // Centroid merge.
    run(engine->start_centroid_merge(s), "centroid merge", 200);

    // Reindex to the C64's levels; the result says how the dither switches
    // change (reindexing switches dithering off).
    const kelp::JobOutcome reindexed = run(engine->start_reindex(s), "reindexing", 100);
    s.dither = reindexed.get<kelp::ReindexResult>()->dither;

    // The compressor fills the frame index maps that the delta files and the
    // self-playing program are both made from.
    const kelp::JobOutcome compressed =
        run(engine->start_compress(s, o.method), "compression", 100);
    const kelp::CompressResult& coded = *compressed.get<kelp::CompressResult>();

    // The self-playing program is built before any file is written, so that
    // a clip that does not fit leaves nothing behind.
    kelp::player::ClipProgram program;
    if (!o.exe.empty()) {
        std::vector<const std::uint8_t*> maps;
        for (int i = 0; i < engine->delta_frames(); ++i) maps.push_back(engine->frame_index_map(i));
        const kelp::OutputMode mode = engine->reindexed().mode;
        const auto codebook =
            kelp::build_raw_codebook(std::span<const std::int32_t, kelp::kCodebookValues>(
                                         engine->codebook().data(), kelp::kCodebookValues),
                                     kelp::codebook_mode(mode == kelp::OutputMode::Hires,
                                                         mode == kelp::OutputMode::Interlaced),
                                     engine->reindexed().greys);
        kelp::player::ClipOptions po;
        po.mode = mode;
        po.greys = engine->reindexed().greys;
        po.fps = o.fps;
        po.fit = o.fit;
        program = kelp::player::build_clip_program(codebook, maps, po);
        if (!program.ok)
            stop(program.error + (program.frames_fit > 0 ? " (--fit keeps them)" : ""));
        if (program.frames < program.frames_given) {
            display.finish();
            std::fprintf(
                stderr,
                "kelp-encode: the program holds the first %d of %d frames; the rest do not fit\n",
                program.frames, program.frames_given);
        }
    }

    // Output files: every file goes to a temporary first, and the set is
    // renamed into place only when all of them are complete, so a failure
    // leaves the files of an earlier run as they were.
    // A folder made here goes again, while still empty, on a failure or on
    // Ctrl-C.
    common::MadeFolders made;
    {
        std::string why;
        if (!made.make(o.output, &why))
            stop("cannot create the output folder " + o.output + ": " + why);
    }
    std::optional<common::OutputSet> files(std::in_place);
    std::vector<std::string> saved;  // status lines, shown once the set is in place
    const auto give_up = [&](const std::string& message) {
        // Nothing of the new set is left behind (exit runs no destructors),
        // not even a folder made for it.
        files.reset();
        made.remove_if_empty();
        stop(message);
    };
    const auto check = [&](const kelp::SaveResult& r) {
        const std::string text = kelp::save_text(r);
        if (!r.ok) give_up(text);
        if (!text.empty()) saved.push_back(text);
    };
    check(kelp::save_c64_codebook(*engine, out("codebook"), &*files));
    // The tables and previews are drawn from the compressor's frame index
    // maps: the frames need no second search.
    check(kelp::save_coded_vq_stream(*engine, out("vqtables"), &*files));
    check(kelp::save_delta_frames(*engine, out("delta"), &*files));
    if (o.previews) {
        check(
            kelp::save_preview(*engine, kelp::PreviewPicture::Codebook, out("codebook"), &*files));
        check(kelp::save_coded_preview_stream(*engine, false, out("preview"), s, &*files));
        check(kelp::save_coded_preview_stream(*engine, true, out("c64"), s, &*files));
        engine->render_frame(c, s);
    }
    if (!o.exe.empty()) {
        std::string error;
        if (!files->add(o.exe, program.prg, &error))
            give_up("cannot write " + o.exe + ": " + error);
    }
    {
        std::string error;
        if (!files->commit(&error)) give_up("cannot write the output files: " + error);
        made.keep();
    }
    for (const auto& line : saved) say(line);
    if (const std::string lost = kelp::lost_tile255_text(coded); !lost.empty()) {
        display.finish();
        std::fprintf(stderr, "kelp-encode: warning: %s; use --amount 255 or less\n", lost.c_str());
    }
    display.finish();

    const int m = coded.frames;
    std::printf("Encoded %d frames (slots %d to %d) in %s mode into %s\n", m, c + 1, c + m,
                mode_name(engine->reindexed().mode), o.output.c_str());
    std::printf("  %s  raw codebook\n", kelp::raw_file_name(out("codebook")).c_str());
    if (engine->reindexed().levels == kelp::Levels::Nearest)
        std::printf("  %s  C64 colours of its bit pairs (greys %s)\n",
                    kelp::colours_file_name(out("codebook")).c_str(),
                    grey_names(engine->reindexed().greys).c_str());
    std::printf("  %s  VQ table stream, %d bytes\n", kelp::raw_file_name(out("vqtables")).c_str(),
                m * 1024);
    std::printf("  %s .. %s  %s, %d bytes in all\n", kelp::delta_file_name(out("delta"), 0).c_str(),
                kelp::delta_file_name(out("delta"), m - 1).c_str(), method_name(o.method),
                coded.total);
    if (o.previews)
        std::printf("  %s, %s .., %s ..  previews\n", kelp::bmp_file_name(out("codebook")).c_str(),
                    kelp::stream_bmp_file_name(out("preview"), 0).c_str(),
                    kelp::stream_bmp_file_name(out("c64"), 0).c_str());
    if (!o.exe.empty())
        std::printf(
            "  %s  self-playing C64 program, %d frames at %g fps, %zu bytes (LOAD and RUN)\n",
            o.exe.c_str(), program.frames, o.fps, program.prg.size());
    return 0;
}
