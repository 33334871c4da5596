/* Software mixer and sound output over SDL 1.2 audio. */
#include "zul/zul_sound.h"

#include <SDL.h>
#include <stdlib.h>

#include "zul/zul_error.h"

unsigned snd_channels;
ChannelRec* snd_channel;
int snd_sndinitted;

static unsigned mix_rate = 44100;
static int audio_open;

enum { CHUNK_FRAMES = 256 };

static void audio_callback(void* userdata, Uint8* stream, int len) {
    (void)userdata;
    snd_mixbuffer((int16_t*)stream, (unsigned)len / 4);
}

int snd_init(unsigned mixrate, unsigned channels, unsigned buffer_frames) {
    snd_uninit();
    if (mixrate < 1000 || mixrate > 192000 || channels == 0 || channels > 256) {
        zul_error = ZUL_ERR_DEVICE;
        return 0;
    }
    ChannelRec* array = (ChannelRec*)calloc(channels, sizeof(ChannelRec));
    if (!array) {
        zul_error = ZUL_ERR_MEMORY;
        return 0;
    }
    for (unsigned c = 0; c < channels; c++) array[c].master_volume = 255;

    if (buffer_frames == 0) {
        /* About 20 ms, rounded up to a power of two as devices like. */
        buffer_frames = 256;
        while (buffer_frames < mixrate / 50) buffer_frames *= 2;
    }
    if (buffer_frames > 32768) buffer_frames = 32768;

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        free(array);
        zul_error = ZUL_ERR_DEVICE;
        return 0;
    }
    mix_rate = mixrate;
    snd_channel = array;
    snd_channels = channels;

    SDL_AudioSpec want;
    SDL_memset(&want, 0, sizeof want);
    want.freq = (int)mixrate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = (Uint16)buffer_frames;
    want.callback = audio_callback;
    /* With no "obtained" format to fill in, SDL converts to the device for us. */
    if (SDL_OpenAudio(&want, NULL) < 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        snd_channels = 0;
        snd_channel = NULL;
        free(array);
        zul_error = ZUL_ERR_DEVICE;
        return 0;
    }
    audio_open = 1;
    snd_sndinitted = 1;
    SDL_PauseAudio(0);
    zul_error = ZUL_OK;
    return 1;
}

void snd_uninit(void) {
    snd_sndinitted = 0;
    if (audio_open) {
        /* Closing waits for a running callback, so the channels are no
           longer read once it returns. */
        SDL_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio_open = 0;
    }
    ChannelRec* array = snd_channel;
    snd_channels = 0;
    snd_channel = NULL;
    free(array);
}

static int clamp16(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

/* Adds `frames` frames of one channel to acc (left, right pairs). */
static void mix_channel(ChannelRec* chn, int32_t* acc, unsigned frames) {
    /* The program may restart the channel while it is read here: it clears
       `mode` first and sets it last. Reading `mode` again before the
       pointers a second time shows whether all of them belong to one
       sample; if not, read again, and leave the channel for the next
       buffer if it keeps changing. */
    uint32_t mode;
    signed char *position, *repeat, *end;
    for (int attempt = 0;; attempt++) {
        if (attempt == 4) return;
        mode = ZUL_CHANNEL_GET(chn->mode);
        if (!mode) return;
        position = ZUL_CHANNEL_GET(chn->position);
        repeat = ZUL_CHANNEL_GET(chn->repeat);
        end = ZUL_CHANNEL_GET(chn->end);
        if (ZUL_CHANNEL_GET(chn->mode) == mode && ZUL_CHANNEL_GET(chn->position) == position &&
            ZUL_CHANNEL_GET(chn->repeat) == repeat && ZUL_CHANNEL_GET(chn->end) == end)
            break;
    }
    uint32_t frequency = ZUL_CHANNEL_GET(chn->frequency);
    uint32_t fraction = ZUL_CHANNEL_GET(chn->fraction) & 0xffff;
    uint32_t volume = ZUL_CHANNEL_GET(chn->volume) & 0xff;
    uint32_t master = ZUL_CHANNEL_GET(chn->master_volume) & 0xff;
    uint32_t panning = ZUL_CHANNEL_GET(chn->panning) & 0xff;
    if (!position || !end) return;

    /* Full volume on both sides at the centre, fading one side out towards
       the other. */
    uint32_t left_gain = panning <= 128 ? 255 : 2 * (255 - panning);
    uint32_t right_gain = panning >= 128 ? 255 : 2 * panning;
    int32_t left = (int32_t)(volume * master * left_gain / (255 * 255));
    int32_t right = (int32_t)(volume * master * right_gain / (255 * 255));

    /* Positions are counted backwards from `end`, so stepping never forms a
       pointer outside the data. */
    int looping = (mode & SMP_LOOP) && repeat && repeat < end;
    uint64_t loop_length = looping ? (uint64_t)(end - repeat) : 0;
    uint64_t left_points = position < end ? (uint64_t)(end - position) : 0;
    uint64_t step = ((uint64_t)frequency << 16) / mix_rate;
    int finished = 0;

    for (unsigned f = 0; f < frames; f++) {
        if (left_points == 0) {
            finished = 1;
            break;
        }
        int32_t s = end[-(ptrdiff_t)left_points];
        acc[2 * f] += s * left;
        acc[2 * f + 1] += s * right;
        uint64_t advance = fraction + step;
        fraction = (uint32_t)(advance & 0xffff);
        advance >>= 16;
        if (advance < left_points) {
            left_points -= advance;
        } else if (looping) {
            uint64_t overshoot = advance - left_points;
            left_points = loop_length - overshoot % loop_length;
        } else {
            left_points = 0;
        }
    }
    if (left_points == 0) finished = 1;

    /* Write back only if the program did not restart the channel
       meanwhile. */
    signed char* expected = position;
    signed char* now = end - (ptrdiff_t)left_points;
    if (__atomic_compare_exchange_n(&chn->position, &expected, now, 0, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE)) {
        ZUL_CHANNEL_PUT(chn->fraction, fraction);
        if (finished) {
            uint32_t expected_mode = mode;
            __atomic_compare_exchange_n(&chn->mode, &expected_mode, 0u, 0, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE);
        }
    }
}

void snd_mixbuffer(int16_t* buffer, unsigned frames) {
    int32_t acc[2 * CHUNK_FRAMES];
    while (frames > 0) {
        unsigned n = frames < CHUNK_FRAMES ? frames : CHUNK_FRAMES;
        SDL_memset(acc, 0, sizeof acc);
        ChannelRec* channels = snd_channel;
        unsigned count = channels ? snd_channels : 0;
        for (unsigned c = 0; c < count; c++) mix_channel(&channels[c], acc, n);
        for (unsigned i = 0; i < 2 * n; i++) buffer[i] = (int16_t)clamp16(acc[i]);
        buffer += 2 * n;
        frames -= n;
    }
}
