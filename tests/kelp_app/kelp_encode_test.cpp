// kelp-encode end to end: encode a small clip and check every file it wrote
// with decoders written from the file layouts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/picture_io.h"
#include "tests/kelp_app/delta_decoder.h"
#include "tests/kelp_app/test_files.h"

namespace {

namespace fs = std::filesystem;

// Runs a command line; returns its exit code and, in `output`, what it
// printed on standard output and standard error.
int run(const std::string& command, std::string* output = nullptr) {
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string encoder() { return KELP_TEST_ENCODER; }

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(common::read_whole_file(path.string(), bytes)) << path;
    return bytes;
}

// The greys of the bit pairs %00 to %11 (hires: of a clear and a set bit):
// the classic ones, or those codebook.colours.raw names as C64 colours.
struct PairGreys {
    int grey[4] = {149, 68, 108, 0};
};

PairGreys pair_greys(const fs::path& folder, bool hires) {
    PairGreys p;
    if (hires) p = PairGreys{{0, 149, 0, 0}};
    const fs::path colours = folder / "codebook.colours.raw";
    if (!fs::exists(colours)) return p;
    const auto bytes = read_file(colours);
    EXPECT_EQ(bytes.size(), 4u);
    for (std::size_t k = 0; k < 4 && k < bytes.size(); ++k) {
        switch (bytes[k]) {
        case 0: p.grey[k] = 0; break;
        case 11: p.grey[k] = 68; break;
        case 12: p.grey[k] = 108; break;
        case 15: p.grey[k] = 149; break;
        case 1: p.grey[k] = 255; break;
        default: ADD_FAILURE() << "colour " << int(bytes[k]) << " is not a C64 grey";
        }
    }
    return p;
}

// Codebook value of pixel (i, j) of tile t, from the raw codebook file.
int tile_value(const std::vector<std::uint8_t>& raw, bool hires, int t, int i, int j,
               const PairGreys& p) {
    const int* levels = p.grey;
    const std::size_t n = std::size_t(t) * 8 + j;
    if (raw.size() == 4096) {
        // Half A holds pixels 0, 3, 4, 7 and half B pixels 1, 2, 5, 6.
        static const int half_of[8] = {0, 1, 1, 0, 0, 1, 1, 0};
        return levels[(raw[half_of[i] * 2048 + n] >> (6 - 2 * (i / 2))) & 3];
    }
    if (hires) return levels[(raw[n] >> (7 - i)) & 1];
    return levels[(raw[n] >> (6 - 2 * (i / 2))) & 3];
}

struct EncodeCase {
    const char* options;
    kelp_test::Method method;
    int frames;
    std::size_t codebook_size;
    bool hires;
};

// Every delta method, every mode, both selections and the motion-static
// filter; few frames and a small codebook keep the runs short.
const EncodeCase kEncodes[] = {
    {"-d xy", kelp_test::Method::Xy, 5, 2048, false},
    {"-d x2 --motion-static -t 20", kelp_test::Method::X2, 5, 2048, false},
    {"-d x4 --hires", kelp_test::Method::X4, 5, 2048, true},
    {"-d x8 --interlace --positive-dither -s 1", kelp_test::Method::X8, 5, 4096, false},
    {"-d uncomp --no-dither", kelp_test::Method::Uncomp, 5, 2048, false},
    {"-d x4 --exhaustive -n 2 -a 40", kelp_test::Method::X4, 2, 2048, false},
    // The nearest greys, told by codebook.colours.raw.
    {"-d x4 --levels nearest", kelp_test::Method::X4, 5, 2048, false},
    {"-d xy --levels nearest --hires", kelp_test::Method::Xy, 5, 2048, true},
    {"-d x8 --levels nearest --interlace -s 3", kelp_test::Method::X8, 5, 4096, false},
};

TEST(KelpAppEncode, EveryFileDecodesBackToTheFrames) {
    kelp_test::ScratchDir dir;
    const std::string clip = dir.file("pattern.avi");
    ASSERT_TRUE(kelp_test::make_test_pattern_clip(clip, 320, 200, 5));

    for (const auto& k : kEncodes) {
        SCOPED_TRACE(k.options);
        const fs::path out = dir.path() / ("out" + std::to_string(&k - kEncodes));
        std::string log;
        ASSERT_EQ(run(encoder() + " -q -n 5 -a 64 -i 1 -p " + k.options + " -o " + out.string() +
                          " " + clip,
                      &log),
                  0)
            << log;

        const auto codebook = read_file(out / "codebook.raw");
        ASSERT_EQ(codebook.size(), k.codebook_size);
        const bool nearest = std::string(k.options).find("nearest") != std::string::npos;
        // Only the nearest mapping writes the colours; the classic files stay as they were.
        ASSERT_EQ(fs::exists(out / "codebook.colours.raw"), nearest);
        const PairGreys greys = pair_greys(out, k.hires);
        const auto tables = read_file(out / "vqtables.raw");
        ASSERT_EQ(tables.size(), std::size_t(k.frames) * 1024);

        // The raw codebook holds the tiles of the codebook picture.
        common::RgbImage picture;
        ASSERT_TRUE(common::read_picture((out / "codebook.bmp").string(), picture));
        ASSERT_EQ(picture.width, 128);
        for (int t = 0; t < 256; ++t)
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i)
                    ASSERT_EQ(tile_value(codebook, k.hires, t, i, j, greys),
                              picture.pixel((t & 15) * 8 + i, (t >> 4) * 8 + j)[0])
                        << "tile " << t << " pixel " << i << "," << j;

        kelp_test::Screen screen;
        screen.fill(0xAA);  // frame 0 must code every block
        for (int f = 0; f < k.frames; ++f) {
            SCOPED_TRACE(f);
            // The delta stream of frame f turns the screen into its VQ table.
            const auto stream = read_file(out / ("delta" + std::to_string(f + 1) + ".raw"));
            ASSERT_EQ(kelp_test::apply_delta(k.method, stream, screen), "");
            for (int b = 0; b < 1000; ++b)
                ASSERT_EQ(screen[b], tables[f * 1024 + b]) << "block " << b;
            for (int b = 1000; b < 1024; ++b) ASSERT_EQ(tables[f * 1024 + b], 0);

            // The C64 preview of frame f is its VQ table drawn with the codebook.
            common::RgbImage c64;
            ASSERT_TRUE(common::read_picture(
                (out / ("c64." + std::to_string(f + 1) + ".bmp")).string(), c64));
            ASSERT_EQ(c64.width, 320);
            ASSERT_EQ(c64.height, 200);
            for (int b = 0; b < 1000; ++b) {
                const int t = tables[f * 1024 + b];
                for (int j = 0; j < 8; ++j)
                    for (int i = 0; i < 8; ++i)
                        ASSERT_EQ(c64.pixel((b % 40) * 8 + i, (b / 40) * 8 + j)[0],
                                  tile_value(codebook, k.hires, t, i, j, greys))
                            << "block " << b;
            }
            EXPECT_TRUE(fs::exists(out / ("preview." + std::to_string(f + 1) + ".bmp")));
        }
        EXPECT_FALSE(fs::exists(out / ("delta" + std::to_string(k.frames + 1) + ".raw")));
    }
}

// A picture made only of the greys the nearest mapping chooses for it comes
// back exact: every block is a tile, and every grey stays as it is.
TEST(KelpAppEncode, NearestKeepsAPictureOfItsGreys) {
    kelp_test::ScratchDir dir;
    static const std::uint8_t kGreys[4] = {0, 68, 149, 255};
    common::RgbImage p;
    p.width = 320;
    p.height = 200;
    p.rgb.assign(320 * 200 * 3, 0);
    // 64 different blocks of pixel pairs, repeated over the frame.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int block = ((y / 8) * 40 + x / 8) % 64;
            const std::uint8_t g =
                kGreys[(block + (x % 8) / 2 * 3 + (y % 8) * (block / 16 + 1)) % 4];
            std::uint8_t* px = p.pixel(x, y);
            px[0] = px[1] = px[2] = g;
        }
    ASSERT_TRUE(common::write_bmp24(dir.file("greys.bmp"), p));
    std::string log;
    ASSERT_EQ(run(encoder() + " -q -p -t 0 -i 1 --levels nearest -o " + dir.file("out") + " " +
                      dir.file("greys.bmp"),
                  &log),
              0)
        << log;
    EXPECT_NE(log.find("greys 0, 68, 149, 255"), std::string::npos) << log;
    const auto colours = read_file(dir.path() / "out" / "codebook.colours.raw");
    // %00 white, %01 dark grey, %10 light grey, %11 black.
    EXPECT_EQ(colours, (std::vector<std::uint8_t>{1, 11, 15, 0}));
    common::RgbImage c64;
    ASSERT_TRUE(common::read_picture(dir.file("out/c64.1.bmp"), c64));
    EXPECT_EQ(c64.rgb, p.rgb);
}

TEST(KelpAppEncode, PicturesAsFrames) {
    kelp_test::ScratchDir dir;
    common::RgbImage p;
    p.width = 64;
    p.height = 48;
    p.rgb.assign(64 * 48 * 3, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) p.pixel(x, y)[0] = std::uint8_t(x * 4);
    ASSERT_TRUE(common::write_bmp24(dir.file("a.bmp"), p));
    ASSERT_TRUE(common::write_png(dir.file("b.png"), p));
    std::string log;
    ASSERT_EQ(run(encoder() + " -q -c 3 -i 1 -o " + dir.file("out") + " " + dir.file("a.bmp") +
                      " " + dir.file("b.png"),
                  &log),
              0)
        << log;
    EXPECT_NE(log.find("Encoded 2 frames (slots 3 to 4)"), std::string::npos) << log;
    EXPECT_EQ(fs::file_size(dir.path() / "out" / "vqtables.raw"), 2048u);
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "delta2.raw"));

    // A codebook picture replaces the selection.
    ASSERT_EQ(run(encoder() + " -i 1 -o " + dir.file("seeded") + " --codebook " +
                      dir.file("b.png") + " " + dir.file("a.bmp"),
                  &log),
              0)
        << log;
    EXPECT_NE(log.find("Loaded " + dir.file("b.png") + " codebook"), std::string::npos) << log;
    EXPECT_EQ(log.find("Performing Codebook selection"), std::string::npos) << log;
    EXPECT_EQ(fs::file_size(dir.path() / "seeded" / "vqtables.raw"), 1024u);
}

// Uncomp Delta writes 255 for an unchanged block, so tile 255 cannot be told
// from it: the encoder keeps to 255 tiles for that method unless told
// otherwise, and then warns about the blocks a player would not draw.
TEST(KelpAppEncode, UncompDeltaAndTile255) {
    kelp_test::ScratchDir dir;
    // 256 distinct hires tiles: row 0 shows the tile number in bits, the rest
    // is black, and tile 255 is all white. A white frame matches tile 255.
    common::RgbImage codebook;
    codebook.width = codebook.height = 128;
    codebook.rgb.assign(128 * 128 * 3, 0);
    for (int t = 0; t < 256; ++t)
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                if ((j == 0 && (t >> i) & 1) || t == 255)
                    for (int ch = 0; ch < 3; ++ch)
                        codebook.pixel((t & 15) * 8 + i, (t >> 4) * 8 + j)[ch] = 255;
    common::RgbImage white;
    white.width = 320;
    white.height = 200;
    white.rgb.assign(320 * 200 * 3, 255);
    ASSERT_TRUE(common::write_png(dir.file("tiles.png"), codebook));
    ASSERT_TRUE(common::write_bmp24(dir.file("white.bmp"), white));
    const std::string common_args = " -q --hires --no-dither -d uncomp -i 1 --codebook " +
                                    dir.file("tiles.png") + " " + dir.file("white.bmp");

    std::string log;
    ASSERT_EQ(run(encoder() + " -a 256 -o " + dir.file("a256") + common_args, &log), 0) << log;
    EXPECT_NE(log.find("warning: 1000 blocks change to tile 255"), std::string::npos) << log;

    ASSERT_EQ(run(encoder() + " -o " + dir.file("default") + common_args, &log), 0) << log;
    EXPECT_EQ(log.find("warning"), std::string::npos) << log;
    const auto tables = read_file(dir.path() / "default" / "vqtables.raw");
    kelp_test::Screen screen;
    screen.fill(0);
    ASSERT_EQ(kelp_test::apply_delta(kelp_test::Method::Uncomp,
                                     read_file(dir.path() / "default" / "delta1.raw"), screen),
              "");
    for (int b = 0; b < 1000; ++b) ASSERT_EQ(screen[b], tables[b]) << b;
}

// More than 8000 distinct blocks stop an exhaustive selection; the encoder
// then writes nothing rather than a codebook of the first frame's blocks.
TEST(KelpAppEncode, ExhaustiveOverflowIsAnError) {
    kelp_test::ScratchDir dir;
    const std::string clip = dir.file("noise.mkv");
    ASSERT_TRUE(kelp_test::run_ffmpeg(
        "-f lavfi -i \"color=c=black:s=320x200:r=10,format=gray,geq=lum='random(1)*255'\" "
        "-frames:v 9 -c:v ffv1 \"" +
        clip + "\""));
    std::string log;
    EXPECT_EQ(run(encoder() + " -q -x -n 9 -o " + dir.file("out") + " " + clip, &log), 1);
    EXPECT_NE(log.find("Cannot process more than 8000 tiles in Exhaustive mode."),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

// The files of a folder, by name.
std::map<std::string, std::vector<std::uint8_t>> folder_files(const fs::path& dir) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] =
            e.is_regular_file() ? read_file(e.path()) : std::vector<std::uint8_t>{};
    return files;
}

// True when two output folders hold the same files with the same bytes.
bool same_files(const fs::path& a, const fs::path& b) {
    const auto files = folder_files(a);
    return !files.empty() && files == folder_files(b);
}

// Feeds `source` into the FIFO `fifo` from the background while `command`
// runs, then lets a writer that was never read from go.
int run_with_fifo(const std::string& source, const std::string& fifo, const std::string& command,
                  std::string* output) {
    const int rc = run(
        "(timeout 60 cat '" + source + "' > '" + fifo + "' 2>/dev/null &) ; " + command, output);
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    return rc;
}

// Inputs are local files and nothing else: a file named "file:clip.mkv" is
// that file (not clip.mkv), a URL is refused without being fetched, and a
// FIFO is read whole even though its first bytes tell a picture from a video.
TEST(KelpAppEncode, InputsAreLocalFiles) {
    kelp_test::ScratchDir dir;
    ASSERT_TRUE(kelp_test::make_ramp_clip(dir.file("clip.mkv"), 320, 200, 5, "-c:v ffv1"));
    ASSERT_TRUE(kelp_test::make_ramp_clip(dir.file("file:clip.mkv"), 64, 48, 3, "-c:v ffv1"));
    const std::string in_dir = "cd '" + dir.path().string() + "' && " + encoder() + " -i 1 ";
    std::string log;
    ASSERT_EQ(run(in_dir + "-o named file:clip.mkv", &log), 0) << log;
    EXPECT_NE(log.find("Encoded 3 frames"), std::string::npos) << log;

    for (const char* url : {"http://127.0.0.1:9/clip.avi", "concat:clip.mkv|clip.mkv", "pipe:0"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(run(in_dir + "-o fetched '" + url + "' < /dev/null", &log), 1);
        EXPECT_NE(log.find("inputs are local files, not URLs"), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_FALSE(fs::exists(dir.path() / "fetched"));
    }

    // A video through a FIFO (Matroska states no frame count) encodes as
    // the file itself does.
    ASSERT_EQ(::mkfifo(dir.file("video.fifo").c_str(), 0600), 0);
    ASSERT_EQ(
        run(encoder() + " -q -i 1 -o " + dir.file("from-file") + " " + dir.file("clip.mkv"), &log),
        0)
        << log;
    ASSERT_EQ(
        run_with_fifo(
            dir.file("clip.mkv"), dir.file("video.fifo"),
            encoder() + " -i 1 -o " + dir.file("from-fifo") + " " + dir.file("video.fifo"), &log),
        0)
        << log;
    EXPECT_NE(log.find("Encoded 5 frames"), std::string::npos) << log;
    EXPECT_TRUE(same_files(dir.path() / "from-file", dir.path() / "from-fifo"));

    // A picture through a FIFO.
    common::RgbImage grey;
    grey.width = 32;
    grey.height = 16;
    grey.rgb.assign(32 * 16 * 3, 120);
    ASSERT_TRUE(common::write_bmp24(dir.file("grey.bmp"), grey));
    ASSERT_EQ(::mkfifo(dir.file("picture.fifo").c_str(), 0600), 0);
    ASSERT_EQ(
        run_with_fifo(
            dir.file("grey.bmp"), dir.file("picture.fifo"),
            encoder() + " -i 1 -o " + dir.file("picture") + " " + dir.file("picture.fifo"), &log),
        0)
        << log;
    EXPECT_NE(log.find("Encoded 1 frames"), std::string::npos) << log;
}

// The set of files is written all or nothing: a run that fails on its last
// preview leaves every file of the earlier run as it was and adds nothing;
// an output folder that cannot be made is refused before any work.
TEST(KelpAppEncode, OutputFilesAllOrNothing) {
    kelp_test::ScratchDir dir;
    ASSERT_TRUE(kelp_test::make_test_pattern_clip(dir.file("a.avi"), 320, 200, 3));
    ASSERT_TRUE(kelp_test::make_ramp_clip(dir.file("b.mkv"), 320, 200, 5, "-c:v ffv1"));
    const fs::path out = dir.path() / "out";
    std::string log;
    ASSERT_EQ(run(encoder() + " -q -p -i 1 -o " + out.string() + " " + dir.file("a.avi"), &log), 0)
        << log;
    auto before = folder_files(out);
    ASSERT_EQ(before.count("c64.3.bmp"), 1u);

    // The second run would write c64.5.bmp last; a folder of that name
    // makes it fail there.
    fs::create_directory(out / "c64.5.bmp");
    before["c64.5.bmp"] = {};
    EXPECT_EQ(run(encoder() + " -q -p -i 1 -o " + out.string() + " " + dir.file("b.mkv"), &log), 1);
    EXPECT_NE(log.find("c64.5.bmp"), std::string::npos) << log;
    const auto after = folder_files(out);
    EXPECT_EQ(after.size(), before.size());  // no temporaries, no new files
    for (const auto& [name, bytes] : before) {
        ASSERT_EQ(after.count(name), 1u) << name;
        EXPECT_TRUE(after.at(name) == bytes) << name << " changed";
    }

    // The output folder is checked first, before the input is even read.
    std::ofstream(dir.file("taken")) << "a file";
    for (const std::string& folder : {dir.file("taken"), dir.file("taken/out")}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(run(encoder() + " -q -o " + folder + " " + dir.file("missing.avi"), &log), 1);
        EXPECT_NE(log.find("output folder " + folder), std::string::npos) << log;
        EXPECT_EQ(log.find("missing.avi"), std::string::npos) << log;
    }
}

// The files of the output folder never replace an input: the C64 previews of
// one run given back as the frames of the next, or an output name that is a
// link to an input, are refused before any work and the inputs stay as they were.
TEST(KelpAppEncode, OutputsNeverReplaceAnInput) {
    kelp_test::ScratchDir dir;
    const fs::path out = dir.path() / "out";
    std::string log;
    ASSERT_TRUE(kelp_test::make_test_pattern_clip(dir.file("a.avi"), 320, 200, 2));
    ASSERT_EQ(run(encoder() + " -q -p -i 1 -o " + out.string() + " " + dir.file("a.avi"), &log), 0)
        << log;
    const std::string frame1 = (out / "c64.1.bmp").string(), frame2 = (out / "c64.2.bmp").string();
    const auto before = read_file(frame1);
    fs::create_directory(dir.path() / "linked");
    fs::create_symlink(frame1, dir.path() / "linked" / "codebook.raw");

    const std::vector<std::string> cases = {
        " -p -o " + out.string() + " " + frame1 + " " + frame2,
        " -o " + dir.file("linked") + " " + frame1,
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run(encoder() + " -q -i 1" + args, &log), 1);
        EXPECT_NE(log.find("would overwrite the input " + frame1), std::string::npos) << log;
        EXPECT_TRUE(read_file(frame1) == before);
    }
}

TEST(KelpAppEncode, CommandLine) {
    kelp_test::ScratchDir dir;
    std::string text;
    ASSERT_EQ(run(encoder() + " --help", &text), 0);
    for (const char* part : {"--frames",
                             "[32]",
                             "--tolerance",
                             "[8]",
                             "--amount",
                             "[256;",
                             "--iterations",
                             "[16]",
                             "--strength",
                             "--method",
                             "[x4]",
                             "--exhaustive",
                             "--motion-static",
                             "--hires",
                             "--interlace",
                             "--no-dither",
                             "--positive-dither",
                             "--current-frame",
                             "--previews",
                             "--levels",
                             "[classic]"})
        EXPECT_NE(text.find(part), std::string::npos) << part;

    struct Refusal {
        std::string arguments;
        const char* says;
    };
    const Refusal refusals[] = {
        {"", "Usage"},
        {"-n 0 x.avi", "amount of frames"},
        {"-n 256 x.avi", "amount of frames"},
        {"-a 1 x.avi", "codebook amount"},
        {"-s 4 x.avi", "dither strength"},
        {"-c x x.avi", "current frame"},
        {"-d x3 x.avi", "delta method"},
        {"--levels near x.avi", "unknown levels"},
        {"--bogus x.avi", "unknown option"},
        {"-o " + dir.file("out") + " " + dir.file("missing.avi"), "missing.avi"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.arguments);
        EXPECT_EQ(run(encoder() + " " + r.arguments, &text), 1);
        EXPECT_NE(text.find(r.says), std::string::npos) << text;
    }
    // A failed load writes nothing, not even the output folder.
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
    std::ofstream(dir.file("taken")) << "a file";
    EXPECT_EQ(run(encoder() + " -o " + dir.file("taken") + " x.avi", &text), 1);
    EXPECT_NE(text.find("is a file"), std::string::npos) << text;
}

// Refusals before any work, each in one line that names its cause: an output
// spelled two ways, a folder where a file of the run goes, inputs that are
// too large or no video file we read.
TEST(KelpAppEncode, RefusalsBeforeAnyWork) {
    kelp_test::ScratchDir dir;
    ASSERT_TRUE(kelp_test::make_ramp_clip(dir.file("clip.mkv"), 64, 48, 3, "-c:v ffv1"));
    fs::create_directories(dir.path() / "blocked" / "codebook.raw");
    std::ofstream(dir.file("list.txt")) << "ffconcat version 1.0\nfile clip.mkv\n";
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"-o run --exe ./run/codebook.raw clip.mkv",
         "the program ./run/codebook.raw is the output file run/codebook.raw"},
        {"-o run --exe run/../run/vqtables.raw clip.mkv",
         "the program run/../run/vqtables.raw is the output file run/vqtables.raw"},
        {"-o blocked clip.mkv",
         "cannot write blocked/codebook.raw in the output folder blocked: Is a directory"},
        {"-o run --codebook /dev/zero clip.mkv", "/dev/zero: not a PNG, JPEG or BMP picture"},
        {"-o run list.txt", "not a video file we read: list.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string log;
        EXPECT_EQ(
            run("cd '" + dir.path().string() + "' && " + encoder() + " -q -i 1 " + c.arguments,
                &log),
            1);
        EXPECT_EQ(log.rfind("kelp-encode: " + c.says, 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_FALSE(fs::exists(dir.path() / "run"));
    }
}

// A quick step can end before the first poll; its opening line still shows,
// once, in every run.
TEST(KelpAppEncode, EveryStepOpensWithItsLine) {
    kelp_test::ScratchDir dir;
    ASSERT_TRUE(kelp_test::make_ramp_clip(dir.file("clip.mkv"), 64, 48, 4, "-c:v ffv1"));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        std::string log;
        ASSERT_EQ(
            run(encoder() + " -i 1 -t 10 -o " + dir.file("out") + " " + dir.file("clip.mkv"), &log),
            0)
            << log;
        for (const std::string& line :
             {"Loading " + dir.file("clip.mkv") + " from 0 to 3\n",
              std::string("Performing Codebook selection with threshold value:10\n")}) {
            std::size_t count = 0;
            for (std::size_t at = log.find(line); at != std::string::npos;
                 at = log.find(line, at + 1))
                ++count;
            EXPECT_EQ(count, 1u) << line << log;
        }
    }
}

}  // namespace
