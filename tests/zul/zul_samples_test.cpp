// Sample records and the channel settings of zul_smp, on a channel array of
// the test's own (as the mixer would have set up), with sound marked as
// running or not.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "zul/zul.h"

// Out-of-memory cases need the allocator to return null under ASan too.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// The Channels fixture installs its own eight-record array as snd_channel, sets every master
// volume to 200 and marks sound as running. TearDown clears all three globals, so no later test
// sees a pointer into this fixture's freed vector.
class Channels : public ::testing::Test {
protected:
    static constexpr unsigned kChannels = 8;
    std::vector<ChannelRec> channels = std::vector<ChannelRec>(kChannels);

    void SetUp() override {
        for (auto& c : channels) c.master_volume = 200;
        snd_channel = channels.data();
        snd_channels = kChannels;
        snd_sndinitted = 1;
    }
    void TearDown() override {
        snd_sndinitted = 0;
        snd_channels = 0;
        snd_channel = nullptr;
    }
    // Copies out every master volume, so one expectation can compare the whole array at once.
    std::vector<uint32_t> master_volumes() const {
        std::vector<uint32_t> v;
        for (auto& c : channels) v.push_back(c.master_volume);
        return v;
    }
    // A sample of `length` bytes, filled as a loader would.
    static SampleRec* make_sample(size_t length, unsigned char mode) {
        // Repeat is set one byte past start, so the play test can tell the channel's repeat
        // pointer apart from its position.
        SampleRec* s = snd_allocsample(length);
        EXPECT_NE(s, nullptr);
        s->repeat = s->start + 1;
        s->end = s->start + length;
        s->mode = mode;
        return s;
    }
};

// Even a zero-length request must give a non-null data block. Writing the last byte of each block
// lets the sanitizer build catch a block that is smaller than requested.
TEST(AllocSample, GivesEmptyRecordWithOwnDataBlock) {
    for (size_t length : {size_t(0), size_t(1), size_t(1000)}) {
        zul_error = 0;
        SampleRec* s = snd_allocsample(length);
        ASSERT_NE(s, nullptr) << length;
        EXPECT_NE(s->start, nullptr) << length;
        EXPECT_EQ(s->repeat, nullptr);
        EXPECT_EQ(s->end, nullptr);
        EXPECT_EQ(s->mode, 0);
        EXPECT_EQ(zul_error, ZUL_OK);
        if (length) s->start[length - 1] = 1;  // the whole block is ours
        snd_freesample(s);
    }
}

// SIZE_MAX cannot be allocated. The ASan option above makes the allocator return null instead of
// aborting, so the ZUL_ERR_MEMORY path can be reached.
TEST(AllocSample, OutOfMemoryGivesNullAndMinus4) {
    zul_error = 0;
    EXPECT_EQ(snd_allocsample(SIZE_MAX), nullptr);
    EXPECT_EQ(zul_error, ZUL_ERR_MEMORY);
}

TEST(FreeSample, NullIsIgnored) { snd_freesample(nullptr); }

// Fraction is preset to a nonzero value to show that play resets it. Volume 0x1c0 and panning
// 0x180 show that only their low 8 bits are kept.
TEST_F(Channels, PlaySampleSetsTheChannelFromTheSample) {
    SampleRec* s = make_sample(100, SMP_PLAY | SMP_LOOP | 0x80);
    channels[3].fraction = 1234;
    snd_playsample(s, 3, 22050, 0x1c0, 0x180);
    const ChannelRec& c = channels[3];
    EXPECT_EQ(c.position, s->start);
    EXPECT_EQ(c.repeat, s->start + 1);
    EXPECT_EQ(c.end, s->start + 100);
    EXPECT_EQ(c.sample, s);
    EXPECT_EQ(c.frequency, 22050u);
    EXPECT_EQ(c.fraction, 0u);
    EXPECT_EQ(c.volume, 0xc0u);   // low 8 bits
    EXPECT_EQ(c.panning, 0x80u);  // low 8 bits
    EXPECT_EQ(c.mode, uint32_t(SMP_PLAY | SMP_LOOP | 0x80));
    EXPECT_EQ(c.master_volume, 200u);  // left alone
    snd_freesample(s);
}

// Channel 1 plays the same sample, so the test shows that stop touches only the channel it is
// given.
TEST_F(Channels, StopSampleSilencesTheChannel) {
    SampleRec* s = make_sample(10, SMP_PLAY);
    snd_playsample(s, 0, 8000, 255, 128);
    snd_playsample(s, 1, 8000, 255, 128);
    snd_stopsample(0);
    EXPECT_EQ(channels[0].mode, 0u);
    EXPECT_EQ(channels[0].sample, nullptr);
    EXPECT_EQ(channels[1].mode, uint32_t(SMP_PLAY));
    snd_freesample(s);
}

// Freeing a sample takes it off every channel that plays it, whether or not
// sound is running, and leaves other channels alone.
TEST_F(Channels, FreeingSilencesEveryChannelOfTheSample) {
    // Both samples are started while sound is running, because play changes nothing otherwise.
    // Only after that is the flag set to the case's value, so freeing is checked with sound both
    // on and off.
    for (int running : {1, 0}) {
        snd_sndinitted = 1;
        SampleRec* doomed = make_sample(10, SMP_PLAY);
        SampleRec* other = make_sample(10, SMP_PLAY);
        snd_playsample(doomed, 1, 8000, 255, 128);
        snd_playsample(other, 2, 8000, 255, 128);
        snd_playsample(doomed, 5, 8000, 255, 128);
        snd_sndinitted = running;
        snd_freesample(doomed);
        for (unsigned c : {1u, 5u}) {
            EXPECT_EQ(channels[c].mode, 0u) << c << " running " << running;
            EXPECT_EQ(channels[c].sample, nullptr) << c << " running " << running;
        }
        EXPECT_EQ(channels[2].sample, other);
        EXPECT_EQ(channels[2].mode, uint32_t(SMP_PLAY));
        // Freeing `other` also clears channel 2. That leaves no channel pointing at a freed record
        // when the next round starts.
        snd_freesample(other);
        EXPECT_EQ(channels[2].sample, nullptr);
    }
}

// The expected volumes are 256 divided by the count of active channels, capped at 255, with 0
// giving 255. For example, 3 gives 85, 256 gives 1 and 257 gives 0. Each round first sets every
// master volume to 7, so a call that changed nothing would fail.
TEST_F(Channels, PreventDistortionSharesTheVolume) {
    struct Case {
        unsigned active, volume;
    };
    for (Case k : {Case{0, 255}, Case{1, 255}, Case{2, 128}, Case{3, 85}, Case{4, 64}, Case{8, 32},
                   Case{256, 1}, Case{257, 0}, Case{~0u, 0}}) {
        for (auto& c : channels) c.master_volume = 7;
        snd_preventdistortion(k.active);
        EXPECT_EQ(master_volumes(), std::vector<uint32_t>(kChannels, k.volume)) << k.active;
    }
}

// Traced from the table: music with n sets channels 0..n-1 and sfx with n sets channels n..7. From
// n = 8 up, music sets all eight channels and sfx sets none, while sfx with 7 sets only channel 7.
// The volume 0x163 arrives as 0x63 and 0x105 as 5, so only the low 8 bits are kept.
TEST_F(Channels, MasterVolumesOfMusicAndEffectChannels) {
    // Channels whose master volume becomes 99 (bit c = channel c).
    struct Case {
        bool music;
        unsigned musicchannels;
        unsigned changed;
    };
    for (Case k : {Case{true, 4, 0x0f}, Case{false, 4, 0xf0}, Case{true, 0, 0x00},
                   Case{false, 0, 0xff}, Case{true, 8, 0xff}, Case{true, 20, 0xff},
                   Case{false, 8, 0x00}, Case{false, 20, 0x00}, Case{false, 7, 0x80}}) {
        for (auto& c : channels) c.master_volume = 200;
        if (k.music)
            snd_setmusicmastervolume(k.musicchannels, 0x163);
        else
            snd_setsfxmastervolume(k.musicchannels, 0x163);
        for (unsigned c = 0; c < kChannels; c++)
            EXPECT_EQ(channels[c].master_volume, (k.changed >> c & 1) ? 0x63u : 200u)
                << (k.music ? "music " : "sfx ") << k.musicchannels << " channel " << c;
    }
    snd_setmastervolume(6, 0x105);
    EXPECT_EQ(channels[6].master_volume, 5u);
}

// While sound is not running, and for channel numbers out of range, the
// channel functions change nothing.
TEST_F(Channels, NothingChangesWhileSoundIsOffOrChannelIsInvalid) {
    // The sample is started on channel 2 while sound is running, so the stop case has something it
    // could undo.
    SampleRec* s = make_sample(10, SMP_PLAY);
    snd_playsample(s, 2, 8000, 100, 100);
    struct Case {
        const char* what;
        bool needs_sound_off;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"play", true, [&] { snd_playsample(s, 0, 8000, 255, 0); }},
        {"play null", false, [&] { snd_playsample(nullptr, 0, 8000, 255, 0); }},
        {"play channel 8", false, [&] { snd_playsample(s, 8, 8000, 255, 0); }},
        {"play channel -1", false, [&] { snd_playsample(s, unsigned(-1), 8000, 255, 0); }},
        {"stop", true, [] { snd_stopsample(2); }},
        {"stop channel 8", false, [] { snd_stopsample(8); }},
        {"master", true, [] { snd_setmastervolume(1, 3); }},
        {"master channel 8", false, [] { snd_setmastervolume(8, 3); }},
        {"music", true, [] { snd_setmusicmastervolume(4, 3); }},
        {"sfx", true, [] { snd_setsfxmastervolume(4, 3); }},
        {"distortion", true, [] { snd_preventdistortion(4); }},
    };
    for (const Case& k : cases) {
        // Calls with valid arguments run with sound off. Calls with invalid arguments run with
        // sound on, so an unchanged array can only come from the argument check.
        snd_sndinitted = k.needs_sound_off ? 0 : 1;
        // The whole array is copied before the call and compared byte for byte afterwards, which
        // catches a change to any field of any channel.
        std::vector<ChannelRec> before = channels;
        k.call();
        EXPECT_EQ(std::memcmp(before.data(), channels.data(), sizeof(ChannelRec) * kChannels), 0)
            << k.what;
    }
    snd_freesample(s);
}

}  // namespace
