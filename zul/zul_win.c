/* Window and event layer over SDL 1.2. */
#include "zul/zul_win.h"

#include <SDL.h>
#include <string.h>

#include "zul/zul_error.h"
#include "zul/zul_gfx.h"
#include "zul/zul_joy.h"

unsigned char win_keytable[ZUL_KEYS];
unsigned char win_asciikey;
int win_virtualkey;
int win_mousexpos, win_mouseypos;
int win_mousexrel, win_mouseyrel;
int win_mousebuttons;
int win_quitted;

int16_t joyx[ZUL_JOYSTICKS], joyy[ZUL_JOYSTICKS];
uint32_t joybuttons[ZUL_JOYSTICKS];

static void clear_input(void) {
    memset(win_keytable, 0, sizeof win_keytable);
    win_asciikey = 0;
    win_virtualkey = 0;
    win_mousexpos = win_mouseypos = 0;
    win_mousexrel = win_mouseyrel = 0;
    win_mousebuttons = 0;
    win_quitted = 0;
    memset(joyx, 0, sizeof joyx);
    memset(joyy, 0, sizeof joyy);
    memset(joybuttons, 0, sizeof joybuttons);
}

int win_init(void) {
    /* Only video is required; a failure here leaves the input state untouched and reports through
       zul_error. */
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        zul_error = ZUL_ERR_DEVICE;
        return 0;
    }
    /* A system without joysticks still gets its window. */
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    /* SDL 1.2 fills keysym.unicode only while this is enabled, so without it win_asciikey would
       stay 0. */
    SDL_EnableUNICODE(1);
    clear_input();
    zul_error = ZUL_OK;
    return 1;
}

/* The joystick handles are nulled before SDL_Quit, so a later read_joysticks after a new win_init
   skips them instead of using closed handles. */
void win_uninit(void) {
    gfx_uninit();
    for (int j = 0; j < ZUL_JOYSTICKS; j++) {
        if (joy[j]) {
            SDL_JoystickClose(joy[j]);
            joy[j] = NULL;
        }
    }
    SDL_Quit();
    /* Clearing after SDL_Quit keeps values from this session out of the next one. */
    clear_input();
}

static int mouse_button_bit(int sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return MOUSEB_LEFT;
    case SDL_BUTTON_RIGHT: return MOUSEB_RIGHT;
    case SDL_BUTTON_MIDDLE: return MOUSEB_MIDDLE;
    /* Returning 0 makes both updates no-ops: OR with 0 adds nothing, and AND with ~0 keeps every
       bit. */
    default: return 0; /* wheel steps are not buttons held */
    }
}

static void handle_event(const SDL_Event* event) {
    switch (event->type) {
    case SDL_KEYDOWN: {
        int sym = (int)event->key.keysym.sym;
        /* Key symbol 0 and symbols of 512 or more are ignored; there is no key-up case, so entries
           stay 1 until cleared elsewhere. */
        if (sym > 0 && sym < ZUL_KEYS) {
            win_keytable[sym] = 1;
            win_virtualkey = sym;
        }
        unsigned ch = event->key.keysym.unicode;
        /* A character outside 1-255, such as 0x20AC, leaves the previous win_asciikey in place. */
        if (ch > 0 && ch < 256) win_asciikey = (unsigned char)ch;
        break;
    }
    case SDL_MOUSEMOTION:
        win_mousexpos = event->motion.x;
        win_mouseypos = event->motion.y;
        /* Relative motion is summed across events until cleared, so moves of +3 and +4 give 7. */
        win_mousexrel += event->motion.xrel;
        win_mouseyrel += event->motion.yrel;
        break;
    case SDL_MOUSEBUTTONDOWN:
        win_mousexpos = event->button.x;
        win_mouseypos = event->button.y;
        win_mousebuttons |= mouse_button_bit(event->button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        win_mousexpos = event->button.x;
        win_mouseypos = event->button.y;
        win_mousebuttons &= ~mouse_button_bit(event->button.button);
        break;
    case SDL_QUIT: win_quitted = 1; break;
    default: break;
    }
}

/* Reads every open joystick into joyx, joyy and joybuttons. */
static void read_joysticks(void) {
    int any = 0;
    /* SDL_JoystickUpdate is skipped entirely when no slot holds an open stick. */
    for (int j = 0; j < ZUL_JOYSTICKS; j++) any |= joy[j] != NULL;
    if (!any) return;
    SDL_JoystickUpdate();
    for (int j = 0; j < ZUL_JOYSTICKS; j++) {
        SDL_Joystick* stick = joy[j];
        if (!stick) {
            /* Empty slots are zeroed so values from a stick closed earlier do not linger. */
            joyx[j] = joyy[j] = 0;
            joybuttons[j] = 0;
            continue;
        }
        joyx[j] = SDL_JoystickNumAxes(stick) > 0 ? SDL_JoystickGetAxis(stick, 0) : 0;
        joyy[j] = SDL_JoystickNumAxes(stick) > 1 ? SDL_JoystickGetAxis(stick, 1) : 0;
        int buttons = SDL_JoystickNumButtons(stick);
        /* Bits are capped at 32 because joybuttons is uint32_t, and shifting 1 by 32 is undefined. */
        if (buttons > 32) buttons = 32;
        uint32_t bits = 0;
        for (int b = 0; b < buttons; b++)
            if (SDL_JoystickGetButton(stick, b)) bits |= (uint32_t)1 << b;
        joybuttons[j] = bits;
    }
}

void win_checkmessages(void) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(&event);
    /* Joysticks are polled once per call, after the event queue is drained. */
    read_joysticks();
}
