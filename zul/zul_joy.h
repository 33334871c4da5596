/* Joysticks through SDL: open them by number and read each as one status
   word. Needs win_init (which starts SDL's joystick handling) and
   win_checkmessages (which reads the open joysticks). */
#ifndef ZUL_JOY_H
#define ZUL_JOY_H

#include <SDL.h>

#include "zul/zul_win.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bits of the status word. Buttons follow from bit 4 on: button b is bit
   JOY_BUTTONS_SHIFT + b. */
#define JOY_LEFT 1
#define JOY_RIGHT 2
#define JOY_UP 4
#define JOY_DOWN 8
#define JOY_BUTTONS_SHIFT 4
#define JOY_FIRE1 16
#define JOY_FIRE2 32

/* The SDL handle of each joystick number, null when not open. */
extern SDL_Joystick* joy[ZUL_JOYSTICKS];

/* Opens (or reopens) joystick `number`. Returns 1 if it is open afterwards,
   else 0 (also for numbers above 15 and when the system has no joystick). */
int joy_detect(unsigned number);

/* The status word of an open joystick: JOY_LEFT / JOY_RIGHT when the x axis
   is below -threshold / above threshold, JOY_UP / JOY_DOWN the same for the
   y axis, and the buttons from bit 4 on. 0 for a joystick that is not open. */
int joy_getstatus(unsigned number, int threshold);

#ifdef __cplusplus
}
#endif

#endif
