/* File layer of the zul game library: plain read-only file handles, used by
   the loaders so that a program can read its data the same way everywhere. */
#ifndef ZUL_IO_H
#define ZUL_IO_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a file for reading in binary mode. Returns a handle, or -1. */
int io_open(const char* name);

/* Moves the read position: whence 0 = from the start, 1 = from the current
   position, 2 = from the end. Returns the new position, or -1. */
long io_lseek(int handle, long offset, int whence);

/* Reads up to length bytes into buffer. Returns the number of bytes read,
   which is below length only at the end of the file or on an error. */
size_t io_read(int handle, void* buffer, size_t length);

/* Closes a handle from io_open. */
void io_close(int handle);

#ifdef __cplusplus
}
#endif

#endif
