/* Mouse module: reads the mouse variables of the window layer. */
#include "zul/zul_mou.h"

#include <stdint.h>

#include "zul/zul_gfx.h"

void mou_init(void) { win_mousebuttons = 0; }

void mou_uninit(void) {}

/* Scales a window coordinate to the virtual screen in unsigned 32-bit
   arithmetic, product first. A window of size 0 leaves it unscaled. */
static unsigned scale(int pos, int virtual_size, int window_size) {
    if (window_size == 0) return (unsigned)pos;
    uint32_t product = (uint32_t)virtual_size * (uint32_t)pos;
    return product / (uint32_t)window_size;
}

void mou_getpos(unsigned* x, unsigned* y) {
    unsigned px = (unsigned)win_mousexpos;
    unsigned py = (unsigned)win_mouseypos;
    if (gfx_initted) {
        px = scale(win_mousexpos, gfx_virtualxsize, gfx_windowxsize);
        py = scale(win_mouseypos, gfx_virtualysize, gfx_windowysize);
    }
    if (x) *x = px;
    if (y) *y = py;
}

void mou_getmove(int* dx, int* dy) {
    if (dx) *dx = win_mousexrel;
    if (dy) *dy = win_mouseyrel;
    win_mousexrel = 0;
    win_mouseyrel = 0;
}

int mou_getbuttons(void) { return win_mousebuttons; }
