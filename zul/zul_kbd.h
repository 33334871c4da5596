/* Keyboard: keys pressed since they were last taken, typed characters and
   key names. Key numbers are SDL 1.2 key symbols (SDLK_...). A key or
   character is taken by whichever function reads it first. */
#ifndef ZUL_KBD_H
#define ZUL_KBD_H

#ifdef __cplusplus
extern "C" {
#endif

/* Returns 1. */
int kbd_init(void);
void kbd_uninit(void);

/* Waits until a key is pressed (processing window events meanwhile) and
   returns the lowest pending key number, which it takes. */
int kbd_waitkey(void);

/* The lowest pending key number, which it takes; 0 when none is pending.
   Does not process events. */
int kbd_getkey(void);

/* 1 if the key is pending (and takes it), else 0; also 0 for numbers outside
   0-511. */
int kbd_checkkey(int key);

/* The pending character 1-255, which it takes; 0 if none. */
int kbd_getascii(void);

/* The pending virtual key code, which it takes; 0 if none. */
int kbd_getvirtualkey(void);

/* The key's name in capitals ("ESC", "F1", "A", "CRS. UP"), or "?" for a
   key without one. The text is constant and owned by the module. */
const char* kbd_getkeyname(int key);

#ifdef __cplusplus
}
#endif

#endif
