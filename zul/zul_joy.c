/* Joystick module: opens SDL joysticks and reads the state the event layer
   keeps for them as one status word. */
#include "zul/zul_joy.h"

SDL_Joystick* joy[ZUL_JOYSTICKS];

int joy_detect(unsigned number) {
    if (number >= ZUL_JOYSTICKS) return 0;
    if (SDL_NumJoysticks() <= 0) return 0;
    if (joy[number]) {
        SDL_JoystickClose(joy[number]);
        joy[number] = NULL;
    }
    joy[number] = SDL_JoystickOpen((int)number);
    return joy[number] != NULL;
}

int joy_getstatus(unsigned number, int threshold) {
    if (number >= ZUL_JOYSTICKS || !joy[number]) return 0;
    /* Widen first: -threshold of the smallest int does not fit an int. */
    long long limit = threshold;
    long long x = (int16_t)joyx[number];
    long long y = (int16_t)joyy[number];
    unsigned status = 0;
    if (x < -limit) status |= JOY_LEFT;
    if (x > limit) status |= JOY_RIGHT;
    if (y < -limit) status |= JOY_UP;
    if (y > limit) status |= JOY_DOWN;
    status |= (unsigned)joybuttons[number] << JOY_BUTTONS_SHIFT;
    return (int)status;
}
