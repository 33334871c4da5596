/* Raw sample loader. */
#include "zul/zul_raw.h"

#include "zul/zul_error.h"
#include "zul/zul_io.h"
#include "zul/zul_smp.h"

SampleRec* snd_loadrawsample(const char* name, unsigned repeat, unsigned end, unsigned char mode) {
    zul_error = ZUL_ERR_OPEN;
    int handle = io_open(name);
    if (handle == -1) return NULL;

    long size = io_lseek(handle, 0, 2);
    if (size < 0 || io_lseek(handle, 0, 0) != 0) {
        io_close(handle);
        return NULL;
    }
    size_t length = (size_t)size;

    SampleRec* sample = snd_allocsample(length);
    if (!sample) {
        io_close(handle);
        return NULL;
    }

    size_t end_offset = end;
    if (end_offset == 0 || end_offset > length) end_offset = length;
    /* The repeat point lies on the last byte at most; an empty file has no
       last byte, so there it stays at the start. */
    size_t repeat_offset = repeat;
    size_t last = length ? length - 1 : 0;
    if (repeat_offset > last) repeat_offset = last;

    zul_error = ZUL_ERR_READ;
    if (io_read(handle, sample->start, length) < length) {
        snd_freesample(sample);
        io_close(handle);
        return NULL;
    }
    io_close(handle);

    sample->repeat = sample->start + repeat_offset;
    sample->end = sample->start + end_offset;
    sample->mode = (unsigned char)(mode | SMP_PLAY);
    snd_ipcorrect(sample);
    zul_error = ZUL_OK;
    return sample;
}
