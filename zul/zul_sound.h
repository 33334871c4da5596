/* Sound output of the zul game library: the sample and channel records and a
   software mixer that plays the channels through SDL audio.

   Sample data is signed 8-bit PCM, one byte per sample point. The mixer
   writes 16-bit stereo. Each channel steps through its sample at
   `frequency` sample points per second; a channel whose `mode` is 0 is
   silent. */
#ifndef ZUL_SOUND_H
#define ZUL_SOUND_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bits of the `mode` of a sample and a channel. */
#define SMP_PLAY 1u /* the sample is played (set by the loaders) */
#define SMP_LOOP 2u /* at `end`, playback continues at `repeat` */

typedef struct SampleRec {
    signed char* start;  /* the data block, owned by the record */
    signed char* repeat; /* where a looping sample continues at `end` */
    signed char* end;    /* one past the last byte played */
    unsigned char mode;  /* SMP_PLAY, SMP_LOOP; other bits are the caller's */
} SampleRec;

/* One mixer channel. The mixer reads these records while the program runs;
   the functions that change them write `mode` first (0, silencing the
   channel) and last (starting it), so the mixer never plays a half-written
   record. */
typedef struct ChannelRec {
    signed char* position;  /* current playing position in the sample data */
    signed char* repeat;    /* repeat position, copied from the sample */
    signed char* end;       /* end position, copied from the sample */
    SampleRec* sample;      /* the sample being played, or null */
    uint32_t frequency;     /* sample points per second */
    uint32_t fraction;      /* fraction of the position, in 1/65536 */
    uint32_t volume;        /* 0-255 */
    uint32_t master_volume; /* 0-255 */
    uint32_t panning;       /* 0 = left, 128 = centre, 255 = right */
    uint32_t mode;          /* copied from the sample; 0 = silent */
} ChannelRec;

/* Number of channels, and the first of them; valid while snd_channels > 0. */
extern unsigned snd_channels;
extern ChannelRec* snd_channel;
/* Nonzero while sound output runs. */
extern int snd_sndinitted;

/* Opens SDL audio at mixrate Hz, 16-bit stereo, with a buffer of
   buffer_frames frames (0 = a default of about 20 ms), and sets up `channels`
   silent channels with full master volume. Returns 1, or 0 with zul_error
   set (ZUL_ERR_MEMORY, ZUL_ERR_DEVICE). A running sound output is closed
   first. */
int snd_init(unsigned mixrate, unsigned channels, unsigned buffer_frames);

/* Stops sound output and releases the channels. Samples stay valid; they
   belong to the program. */
void snd_uninit(void);

/* Mixes the next `frames` stereo frames of all channels into `buffer`
   (2 × frames values, left first), advancing the channels. This is what the
   audio device calls; a program may also call it to render sound into
   memory while no device runs (on channels it sets up in snd_channel and
   snd_channels), with the rate given to snd_init or, if sound never ran,
   44100 Hz. */
void snd_mixbuffer(int16_t* buffer, unsigned frames);

/* Stores and loads of channel fields shared with the mixer. Stores keep
   program order (each is a release), so a reader that sees a later field
   written also sees the earlier ones. */
#define ZUL_CHANNEL_PUT(field, value) __atomic_store_n(&(field), (value), __ATOMIC_RELEASE)
#define ZUL_CHANNEL_GET(field) __atomic_load_n(&(field), __ATOMIC_ACQUIRE)

#ifdef __cplusplus
}
#endif

#endif
