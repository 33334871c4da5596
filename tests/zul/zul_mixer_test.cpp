// The software mixer: rendered into memory from channels set up here, and
// played through SDL's disk audio driver, which writes what the device
// would hear into a file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "zul/zul.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kRate = 44100;  // the mixer's rate before any snd_init

class Mixing : public ::testing::Test {
protected:
    std::vector<ChannelRec> channels = std::vector<ChannelRec>(2);
    std::vector<signed char> data = {10, -20, 30, -40, 50, -60, 70, -80};

    void SetUp() override {
        snd_channel = channels.data();
        snd_channels = unsigned(channels.size());
    }
    void TearDown() override {
        snd_channels = 0;
        snd_channel = nullptr;
    }
    // Starts channel c on `data` as snd_playsample would.
    void start(unsigned c, uint32_t frequency, uint32_t mode, uint32_t panning = 128,
               size_t repeat = 0) {
        ChannelRec& ch = channels[c];
        ch.position = data.data();
        ch.repeat = data.data() + repeat;
        ch.end = data.data() + data.size();
        ch.frequency = frequency;
        ch.fraction = 0;
        ch.volume = 255;
        ch.master_volume = 255;
        ch.panning = panning;
        ch.mode = mode;
    }
    static std::vector<int16_t> mix(unsigned frames) {
        std::vector<int16_t> out(2 * frames, 12345);
        snd_mixbuffer(out.data(), frames);
        return out;
    }
    std::vector<int16_t> expected(const std::vector<int>& points, int left_gain, int right_gain) {
        std::vector<int16_t> out;
        for (int p : points) {
            out.push_back(int16_t(p * left_gain));
            out.push_back(int16_t(p * right_gain));
        }
        return out;
    }
};

TEST_F(Mixing, ChannelWithModeZeroContributesNothing) {
    start(0, kRate, 0);
    EXPECT_EQ(mix(8), std::vector<int16_t>(16, 0));
    EXPECT_EQ(channels[0].position, data.data());  // and does not advance

    // Beside a playing channel, only the playing one is heard.
    start(0, kRate, 0);
    start(1, kRate, SMP_PLAY);
    EXPECT_EQ(mix(4), expected({10, -20, 30, -40}, 255, 255));
    EXPECT_EQ(channels[0].position, data.data());
}

TEST_F(Mixing, PlaysPointsAtTheirRateVolumeAndPanning) {
    struct Case {
        uint32_t frequency, panning;
        std::vector<int> points;
        int left, right;
    };
    const Case cases[] = {
        {kRate, 128, {10, -20, 30, -40}, 255, 255},
        {kRate / 2, 128, {10, 10, -20, -20}, 255, 255},
        {kRate * 2, 128, {10, 30, 50, 70}, 255, 255},
        {kRate, 0, {10, -20, 30, -40}, 255, 0},
        {kRate, 255, {10, -20, 30, -40}, 0, 255},
        {kRate, 192, {10, -20, 30, -40}, 126, 255},
    };
    for (const Case& k : cases) {
        start(0, k.frequency, SMP_PLAY, k.panning);
        EXPECT_EQ(mix(4), expected(k.points, k.left, k.right))
            << "frequency " << k.frequency << " panning " << k.panning;
    }
    start(0, kRate, SMP_PLAY);
    channels[0].master_volume = 128;
    channels[0].volume = 255;
    EXPECT_EQ(mix(2), expected({10, -20}, 128, 128));
}

TEST_F(Mixing, StopsAtTheEndOrLoopsFromRepeat) {
    start(0, kRate, SMP_PLAY, 128, 6);
    std::vector<int16_t> out = mix(10);
    EXPECT_EQ(out, expected({10, -20, 30, -40, 50, -60, 70, -80, 0, 0}, 255, 255));
    EXPECT_EQ(channels[0].mode, 0u);
    EXPECT_EQ(channels[0].position, data.data() + data.size());

    start(0, kRate, SMP_PLAY | SMP_LOOP, 128, 6);
    out = mix(12);
    EXPECT_EQ(out, expected({10, -20, 30, -40, 50, -60, 70, -80, 70, -80, 70, -80}, 255, 255));
    EXPECT_EQ(channels[0].mode, uint32_t(SMP_PLAY | SMP_LOOP));
    EXPECT_EQ(channels[0].position, data.data() + 6);

    // A loop with nothing to repeat ends like a plain sample.
    start(0, kRate, SMP_PLAY | SMP_LOOP, 128, 8);
    out = mix(9);
    EXPECT_EQ(out[16], 0);
    EXPECT_EQ(channels[0].mode, 0u);
}

TEST_F(Mixing, LoudChannelsAreClippedNotWrapped) {
    data = {127, -128};
    start(0, kRate, SMP_PLAY);
    start(1, kRate, SMP_PLAY);
    EXPECT_EQ(mix(2), (std::vector<int16_t>{32767, 32767, -32768, -32768}));
}

// The program restarts a channel with another sample while the mixer runs
// on another thread: the mixer must never pair the position in one sample
// with the end of the other, or it reads past the first one's 8 bytes
// (AddressSanitizer sees that).
TEST(MixerWhilePlaying, RestartsNeverMixTwoSamples) {
    std::vector<ChannelRec> channels(1);
    snd_channel = channels.data();
    snd_channels = 1;
    snd_sndinitted = 1;
    SampleRec* samples[2] = {snd_allocsample(8), snd_allocsample(8)};
    for (SampleRec* s : samples) {
        ASSERT_NE(s, nullptr);
        std::fill(s->start, s->start + 8, 1);
        s->repeat = s->start;
        s->end = s->start + 8;
        s->mode = SMP_PLAY | SMP_LOOP;
    }
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        std::vector<int16_t> out(2 * 64);
        while (!done.load()) snd_mixbuffer(out.data(), 64);
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until)
        for (unsigned i = 0; i < 1000; i++) snd_playsample(samples[i & 1], 0, 44100, 255, 128);
    done = true;
    mixer.join();
    snd_sndinitted = 0;
    snd_channels = 0;
    snd_channel = nullptr;
    for (SampleRec* s : samples) snd_freesample(s);
}

// Through SDL's disk audio driver: a channel given a sample but left with
// mode 0 is never heard, before and while another channel plays.
TEST(SoundDevice, SilentChannelIsNotHeardOnTheDevice) {
    fs::path file =
        fs::temp_directory_path() / ("zul_mixer_" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    ASSERT_EQ(snd_init(kRate, 4, 512), 1) << SDL_GetError();
    EXPECT_EQ(snd_sndinitted, 1);
    EXPECT_EQ(snd_channels, 4u);
    EXPECT_EQ(snd_channel[3].master_volume, 255u);

    SampleRec* loud = snd_allocsample(1000);
    SampleRec* quiet = snd_allocsample(1000);
    ASSERT_TRUE(loud && quiet);
    for (SampleRec* s : {loud, quiet}) {
        std::fill(s->start, s->start + 1000, s == loud ? 100 : 20);
        s->repeat = s->start;
        s->end = s->start + 1000;
        s->mode = SMP_PLAY | SMP_LOOP;
    }
    snd_playsample(loud, 0, kRate, 255, 128);
    snd_stopsample(0);
    snd_channel[0].sample = loud;  // all set up to play, but mode 0
    ASSERT_EQ(snd_channel[0].mode, 0u);

    auto read_file = [&] {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        return std::vector<int16_t>(
            reinterpret_cast<const int16_t*>(bytes.data()),
            reinterpret_cast<const int16_t*>(bytes.data()) + bytes.size() / 2);
    };
    auto wait_for = [&](size_t values) {
        for (int i = 0; i < 2000 && read_file().size() < values; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    wait_for(4096);
    std::vector<int16_t> before = read_file();
    ASSERT_GE(before.size(), 4096u);
    for (int16_t v : before) ASSERT_EQ(v, 0);

    snd_playsample(quiet, 1, kRate, 255, 128);
    wait_for(before.size() + 8192);
    snd_uninit();
    EXPECT_EQ(snd_sndinitted, 0);
    EXPECT_EQ(snd_channel, nullptr);
    std::vector<int16_t> after = read_file();
    size_t heard = 0;
    for (int16_t v : after) {
        ASSERT_TRUE(v == 0 || v == 20 * 255) << v;  // never the silent channel's 100
        heard += v != 0;
    }
    EXPECT_GT(heard, 0u);

    snd_freesample(loud);
    snd_freesample(quiet);
    fs::remove(file);
}

}  // namespace
