/* Graphics layer of the zul game library: one window showing a virtual
   screen of 32-bit pixels, scaled up by a whole factor. */
#ifndef ZUL_GFX_H
#define ZUL_GFX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Nonzero while a graphics mode is set. */
extern int gfx_initted;
/* Size of the program's virtual screen, and of the window on the desktop. */
extern int gfx_virtualxsize, gfx_virtualysize;
extern int gfx_windowxsize, gfx_windowysize;
/* The virtual screen, gfx_virtualxsize × gfx_virtualysize pixels 0xRRGGBB,
   row by row; null while no graphics mode is set. */
extern uint32_t* gfx_screen;

/* Opens a window of (xsize × scale) × (ysize × scale) pixels titled `title`
   showing a virtual screen of xsize × ysize. Needs win_init. Returns 1, or 0
   with zul_error set (ZUL_ERR_DEVICE, ZUL_ERR_MEMORY). */
int gfx_init(int xsize, int ysize, int scale, const char* title);

/* Closes the graphics mode and frees the virtual screen. */
void gfx_uninit(void);

/* Shows the virtual screen in the window. */
void gfx_updatepage(void);

#ifdef __cplusplus
}
#endif

#endif
