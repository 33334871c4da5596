/* Mouse: position on the program's virtual screen, movement and buttons, as
   the window layer records them. */
#ifndef ZUL_MOU_H
#define ZUL_MOU_H

#include "zul/zul_win.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the buttons held. */
void mou_init(void);
void mou_uninit(void);

/* The mouse position; while a graphics mode is set, scaled from the window
   to the virtual screen. */
void mou_getpos(unsigned* x, unsigned* y);

/* The movement since the previous call. */
void mou_getmove(int* dx, int* dy);

/* The buttons held, MOUSEB_ bits. */
int mou_getbuttons(void);

#ifdef __cplusplus
}
#endif

#endif
