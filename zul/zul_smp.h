/* Sound samples: allocate and free them, start and stop them on mixer
   channels, set master volumes. Every function except snd_allocsample,
   snd_freesample and snd_ipcorrect does nothing while sound is not running
   (snd_sndinitted is 0). */
#ifndef ZUL_SMP_H
#define ZUL_SMP_H

#include <stddef.h>

#include "zul/zul_sound.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new sample with a data block of `length` bytes at `start`; `repeat` and
   `end` are null and `mode` 0 until the caller fills them. Returns null with
   zul_error = ZUL_ERR_MEMORY when memory runs out. */
SampleRec* snd_allocsample(size_t length);

/* Silences every channel playing the sample, then frees its data and the
   record. Null is ignored. */
void snd_freesample(SampleRec* sample);

/* Starts the sample on a channel from its start, at `frequency` sample points
   per second, with volume and panning 0-255 (only the low 8 bits count). */
void snd_playsample(SampleRec* sample, unsigned channel, unsigned frequency, unsigned volume,
                    unsigned panning);

/* The correction step run on every sample a loader has filled. */
void snd_ipcorrect(SampleRec* sample);

/* Silences a channel. */
void snd_stopsample(unsigned channel);

/* Sets the master volume of every channel to what keeps `active` channels
   sounding at once from clipping: 255 for 0 or 1, else 256 / active. */
void snd_preventdistortion(unsigned active);

/* Master volume (low 8 bits) of one channel. */
void snd_setmastervolume(unsigned channel, unsigned volume);

/* Master volume of the music channels 0 to musicchannels - 1. */
void snd_setmusicmastervolume(unsigned musicchannels, unsigned volume);

/* Master volume of the effect channels musicchannels and up. */
void snd_setsfxmastervolume(unsigned musicchannels, unsigned volume);

#ifdef __cplusplus
}
#endif

#endif
