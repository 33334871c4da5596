/* The library-wide error code of the zul game library. */
#ifndef ZUL_ERROR_H
#define ZUL_ERROR_H

#ifdef __cplusplus
extern "C" {
#endif

/* Values of zul_error. */
#define ZUL_OK 1            /* the last call succeeded */
#define ZUL_ERR_OPEN (-1)   /* a file could not be opened or its size found */
#define ZUL_ERR_READ (-2)   /* a file could not be read completely */
#define ZUL_ERR_MEMORY (-4) /* out of memory */
#define ZUL_ERR_DEVICE (-5) /* a window or the sound device could not be opened */

/* Result of the last call that reports errors; functions that fail also
   return a null or zero result. */
extern int zul_error;

#ifdef __cplusplus
}
#endif

#endif
