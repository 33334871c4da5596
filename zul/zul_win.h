/* Window and event layer of the zul game library: starts SDL and turns its
   events into plain variables that the input modules read and clear. */
#ifndef ZUL_WIN_H
#define ZUL_WIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZUL_KEYS 512     /* key numbers are SDL 1.2 key symbols, 0-511 */
#define ZUL_JOYSTICKS 16 /* joystick numbers 0-15 */

/* Mouse button bits of win_mousebuttons. */
#define MOUSEB_LEFT 1
#define MOUSEB_RIGHT 2
#define MOUSEB_MIDDLE 4

/* Nonzero at index k when key k was pressed and not yet taken. */
extern unsigned char win_keytable[ZUL_KEYS];
/* Last typed character (1-255), 0 if none. */
extern unsigned char win_asciikey;
/* Last pressed key as a virtual key code (its key symbol), 0 if none. */
extern int win_virtualkey;
/* Mouse position in window pixels, movement summed since last cleared, and
   the buttons held (MOUSEB_ bits). */
extern int win_mousexpos, win_mouseypos;
extern int win_mousexrel, win_mouseyrel;
extern int win_mousebuttons;
/* Nonzero once the user asked to close the window. */
extern int win_quitted;

/* State of each joystick opened with joy_detect: axis 0 and 1 and the
   buttons held (bit b = button b). */
extern int16_t joyx[ZUL_JOYSTICKS], joyy[ZUL_JOYSTICKS];
extern uint32_t joybuttons[ZUL_JOYSTICKS];

/* Starts SDL's video, event and joystick handling (joysticks only if the
   system has them) and clears the input state. Returns 1, or 0 with
   zul_error = ZUL_ERR_DEVICE. */
int win_init(void);

/* Closes the joysticks, the window and SDL. */
void win_uninit(void);

/* Processes the pending events: key presses go into win_keytable,
   win_asciikey and win_virtualkey, mouse events into the mouse variables,
   a close request into win_quitted; the open joysticks are read into joyx,
   joyy and joybuttons. Never waits. */
void win_checkmessages(void);

#ifdef __cplusplus
}
#endif

#endif
