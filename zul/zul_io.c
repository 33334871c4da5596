/* File layer over POSIX file descriptors. */
#include "zul/zul_io.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

int io_open(const char* name) {
    if (!name) return -1;
    int handle;
    do {
        handle = open(name, O_RDONLY | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    return handle < 0 ? -1 : handle;
}

long io_lseek(int handle, long offset, int whence) {
    int how;
    switch (whence) {
    case 0: how = SEEK_SET; break;
    case 1: how = SEEK_CUR; break;
    case 2: how = SEEK_END; break;
    default: return -1;
    }
    off_t pos = lseek(handle, (off_t)offset, how);
    if (pos < 0 || (long)pos != pos) return -1;
    return (long)pos;
}

size_t io_read(int handle, void* buffer, size_t length) {
    /* read() may deliver less than asked for; keep reading until the file
       ends, so a short count always means the data is not there. */
    size_t done = 0;
    while (done < length) {
        ssize_t got = read(handle, (char*)buffer + done, length - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (got == 0) break;
        done += (size_t)got;
    }
    return done;
}

void io_close(int handle) {
    if (handle >= 0) close(handle);
}
