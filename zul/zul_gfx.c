/* Graphics layer over SDL 1.2: a 32-bit virtual screen scaled into the
   window surface. */
#include "zul/zul_gfx.h"

#include <SDL.h>
#include <stdlib.h>

#include "zul/zul_error.h"

/* Keeps a 32-bit 0xRRGGBB virtual screen in gfx_screen and copies it, scaled, into the SDL window
   surface. gfx_init allocates the screen and sets the video mode, drawing code writes gfx_screen
   directly, and gfx_updatepage converts every pixel to the surface's format and flips. gfx_uninit
   frees the buffer and zeroes the sizes. gfx_initted tells gfx_updatepage whether both exist. */
int gfx_initted;
int gfx_virtualxsize, gfx_virtualysize;
int gfx_windowxsize, gfx_windowysize;
uint32_t* gfx_screen;

static SDL_Surface* window_surface;

int gfx_init(int xsize, int ysize, int scale, const char* title) {
    /* Releasing any earlier screen first keeps a second gfx_init from leaking the previous buffer. */
    gfx_uninit();
    /* The upper limits keep xsize * scale at most 32,768, so the window size never overflows an
       int. */
    if (xsize <= 0 || ysize <= 0 || scale <= 0 || xsize > 4096 || ysize > 4096 || scale > 8) {
        zul_error = ZUL_ERR_DEVICE;
        return 0;
    }
    gfx_screen = (uint32_t*)calloc((size_t)xsize * (size_t)ysize, sizeof(uint32_t));
    if (!gfx_screen) {
        zul_error = ZUL_ERR_MEMORY;
        return 0;
    }
    window_surface = SDL_SetVideoMode(xsize * scale, ysize * scale, 32, SDL_SWSURFACE);
    if (!window_surface) {
        /* The new buffer is released when the video mode fails, so gfx_screen is never left
           allocated without a window. */
        free(gfx_screen);
        gfx_screen = NULL;
        zul_error = ZUL_ERR_DEVICE;
        return 0;
    }
    SDL_WM_SetCaption(title ? title : "", title ? title : "");
    gfx_virtualxsize = xsize;
    gfx_virtualysize = ysize;
    gfx_windowxsize = window_surface->w;
    gfx_windowysize = window_surface->h;
    gfx_initted = 1;
    zul_error = ZUL_OK;
    return 1;
}

void gfx_uninit(void) {
    /* The window surface belongs to SDL, which frees it on SDL_Quit. */
    window_surface = NULL;
    free(gfx_screen);
    gfx_screen = NULL;
    gfx_initted = 0;
    gfx_virtualxsize = gfx_virtualysize = 0;
    gfx_windowxsize = gfx_windowysize = 0;
}

void gfx_updatepage(void) {
    if (!gfx_initted || !window_surface) return;
    SDL_Surface* s = window_surface;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) < 0) return;
    const SDL_PixelFormat* f = s->format;
    for (int wy = 0; wy < s->h; wy++) {
        /* Nearest-neighbour scaling: window row wy reads virtual row wy * height / window height,
           so with 200 rows at scale 2 window rows 0 and 1 both read row 0. */
        const uint32_t* src =
            gfx_screen + (size_t)(wy * gfx_virtualysize / s->h) * gfx_virtualxsize;
        Uint8* row = (Uint8*)s->pixels + (size_t)wy * s->pitch;
        for (int wx = 0; wx < s->w; wx++) {
            uint32_t rgb = src[wx * gfx_virtualxsize / s->w];
            Uint32 pixel =
                SDL_MapRGB((SDL_PixelFormat*)f, (Uint8)(rgb >> 16), (Uint8)(rgb >> 8), (Uint8)rgb);
            /* Only 4- and 2-byte pixel formats are written; surfaces of any other depth are left
               unchanged. */
            switch (f->BytesPerPixel) {
            case 4: ((Uint32*)row)[wx] = pixel; break;
            case 2: ((Uint16*)row)[wx] = (Uint16)pixel; break;
            default: break;
            }
        }
    }
    /* The surface is unlocked before SDL_Flip shows it. */
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_Flip(s);
}
