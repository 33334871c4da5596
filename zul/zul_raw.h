/* Loader of headerless ("raw") samples: the whole file is the sample data,
   signed 8-bit PCM. */
#ifndef ZUL_RAW_H
#define ZUL_RAW_H

#include "zul/zul_sound.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Loads a file into a new sample. `repeat` and `end` are byte offsets into
   the data (end 0 = the length; both are clamped to the data); `mode` gets
   SMP_PLAY added. Returns the sample with zul_error = ZUL_OK, or null with
   zul_error = ZUL_ERR_OPEN (missing file, size unknown), ZUL_ERR_READ (file
   read short) or ZUL_ERR_MEMORY. */
SampleRec* snd_loadrawsample(const char* name, unsigned repeat, unsigned end, unsigned char mode);

#ifdef __cplusplus
}
#endif

#endif
