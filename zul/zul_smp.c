/* Sound samples and the channel settings the mixer plays from. The channel
   records are read by the mixer while these functions run, without a lock:
   a channel is silenced (mode 0) before its other fields change and started
   (mode set) only after they are all in place. */
#include "zul/zul_smp.h"

#include <stdlib.h>

#include "zul/zul_error.h"

SampleRec* snd_allocsample(size_t length) {
    zul_error = ZUL_ERR_MEMORY;
    SampleRec* sample = (SampleRec*)calloc(1, sizeof(SampleRec));
    if (!sample) return NULL;
    /* An empty sample still gets a block of its own, so a null `start`
       always means "no memory". */
    sample->start = (signed char*)malloc(length ? length : 1);
    if (!sample->start) {
        snd_freesample(sample);
        return NULL;
    }
    sample->repeat = NULL;
    sample->end = NULL;
    zul_error = ZUL_OK;
    return sample;
}

void snd_freesample(SampleRec* sample) {
    if (!sample) return;
    /* Take the sample off every channel first, even with sound stopped, so
       the mixer is never left pointing at the memory freed below. */
    if (snd_channel) {
        for (unsigned c = 0; c < snd_channels; c++) {
            ChannelRec* chn = &snd_channel[c];
            if (ZUL_CHANNEL_GET(chn->sample) == sample) {
                ZUL_CHANNEL_PUT(chn->mode, 0u);
                ZUL_CHANNEL_PUT(chn->sample, (SampleRec*)NULL);
            }
        }
    }
    free(sample->start);
    free(sample);
}

void snd_playsample(SampleRec* sample, unsigned channel, unsigned frequency, unsigned volume,
                    unsigned panning) {
    if (!sample || !snd_sndinitted || channel >= snd_channels) return;
    ChannelRec* chn = &snd_channel[channel];
    /* Silence the channel before anything changes: the mixer must not play
       a new position against the old end of another sample. */
    ZUL_CHANNEL_PUT(chn->mode, 0u);
    ZUL_CHANNEL_PUT(chn->position, sample->start);
    ZUL_CHANNEL_PUT(chn->repeat, sample->repeat);
    ZUL_CHANNEL_PUT(chn->end, sample->end);
    ZUL_CHANNEL_PUT(chn->frequency, (uint32_t)frequency);
    ZUL_CHANNEL_PUT(chn->volume, (uint32_t)(volume & 0xff));
    ZUL_CHANNEL_PUT(chn->sample, sample);
    ZUL_CHANNEL_PUT(chn->fraction, 0u);
    ZUL_CHANNEL_PUT(chn->panning, (uint32_t)(panning & 0xff));
    ZUL_CHANNEL_PUT(chn->mode, (uint32_t)sample->mode);
}

void snd_ipcorrect(SampleRec* sample) {
    /* The mixer reads the sample points as they are; nothing to correct. */
    (void)sample;
}

void snd_stopsample(unsigned channel) {
    if (!snd_sndinitted || channel >= snd_channels) return;
    ChannelRec* chn = &snd_channel[channel];
    ZUL_CHANNEL_PUT(chn->mode, 0u);
    ZUL_CHANNEL_PUT(chn->sample, (SampleRec*)NULL);
}

void snd_preventdistortion(unsigned active) {
    if (!snd_sndinitted) return;
    unsigned volume = active < 2 ? 255 : 256 / active;
    for (unsigned c = 0; c < snd_channels; c++) snd_setmastervolume(c, volume);
}

void snd_setmastervolume(unsigned channel, unsigned volume) {
    if (!snd_sndinitted || channel >= snd_channels) return;
    ZUL_CHANNEL_PUT(snd_channel[channel].master_volume, (uint32_t)(volume & 0xff));
}

void snd_setmusicmastervolume(unsigned musicchannels, unsigned volume) {
    if (!snd_sndinitted) return;
    unsigned last = musicchannels < snd_channels ? musicchannels : snd_channels;
    for (unsigned c = 0; c < last; c++) snd_setmastervolume(c, volume);
}

void snd_setsfxmastervolume(unsigned musicchannels, unsigned volume) {
    if (!snd_sndinitted || musicchannels >= snd_channels) return;
    for (unsigned c = musicchannels; c < snd_channels; c++) snd_setmastervolume(c, volume);
}
