/* Keyboard module: reads and takes keys from the key table that the window
   layer fills. */
#include "zul/zul_kbd.h"

#include <SDL.h>

#include "zul/zul_win.h"

/* Pairs a key number with the text shown for it; kbd_getkeyname walks an array of these in order
   until a match or the 255 sentinel. */
typedef struct KeyName {
    int key;
    const char* name;
} KeyName;

/* Names of the keys a player is asked to press, ended by the pair
   (255, "?"), whose name stands for every key not listed. */
static const KeyName keyname[] = {{8, "BACKSPACE"},
                                  {301, "CAPSLOCK"},
                                  {13, "ENTER"},
                                  {27, "ESC"},
                                  {300, "NUMLOCK"},
                                  {304, "SHIFT"},
                                  {303, "SHIFT"},
                                  {302, "SCR. LOCK"},
                                  {32, "SPACE"},
                                  {9, "TAB"},
                                  {282, "F1"},
                                  {283, "F2"},
                                  {284, "F3"},
                                  {285, "F4"},
                                  {286, "F5"},
                                  {287, "F6"},
                                  {288, "F7"},
                                  {289, "F8"},
                                  {290, "F9"},
                                  {291, "F10"},
                                  {292, "F11"},
                                  {293, "F12"},
                                  {97, "A"},
                                  {110, "N"},
                                  {98, "B"},
                                  {111, "O"},
                                  {99, "C"},
                                  {112, "P"},
                                  {100, "D"},
                                  {113, "Q"},
                                  {101, "E"},
                                  {114, "R"},
                                  {102, "F"},
                                  {115, "S"},
                                  {103, "G"},
                                  {116, "T"},
                                  {104, "H"},
                                  {117, "U"},
                                  {105, "I"},
                                  {118, "V"},
                                  {106, "J"},
                                  {119, "W"},
                                  {107, "K"},
                                  {120, "X"},
                                  {108, "L"},
                                  {121, "Y"},
                                  {109, "M"},
                                  {122, "Z"},
                                  {49, "1"},
                                  {50, "2"},
                                  {51, "3"},
                                  {52, "4"},
                                  {53, "5"},
                                  {54, "6"},
                                  {55, "7"},
                                  {56, "8"},
                                  {57, "9"},
                                  {48, "0"},
                                  {45, "-"},
                                  {61, "="},
                                  {91, "["},
                                  {93, "]"},
                                  {59, ";"},
                                  {39, "'"},
                                  {96, "`"},
                                  {44, ","},
                                  {46, "."},
                                  {47, "/"},
                                  {92, "\\"},
                                  {308, "ALT"},
                                  {306, "CTRL"},
                                  {127, "DELETE"},
                                  {274, "CRS. DOWN"},
                                  {279, "END"},
                                  {278, "HOME"},
                                  {277, "INSERT"},
                                  {276, "CRS. LEFT"},
                                  {281, "PAGE DOWN"},
                                  {280, "PAGE UP"},
                                  {275, "CRS. RIGHT"},
                                  {273, "CRS. UP"},
                                  {311, "WINDOWS KEY"},
                                  {312, "WINDOWS KEY"},
                                  {319, "MENU KEY"},
                                  {255, "?"}};

/* Nothing to set up here, because the key table and the pending character belong to the window
   layer; it always reports success. */
int kbd_init(void) { return 1; }

void kbd_uninit(void) {}

/* Takes and returns the lowest pending key, or -1 if there is none. */
static int take_lowest_key(void) {
    /* Scanning upward from 0 means the lowest number wins when several keys are pending: with
       ENTER (13) and A (97) both set, 13 is returned and 97 stays for the next call. */
    for (int k = 0; k < ZUL_KEYS; k++) {
        if (win_keytable[k]) {
            /* Clearing the entry is what takes the key, so no later call sees the same press. */
            win_keytable[k] = 0;
            return k;
        }
    }
    /* Returns -1 rather than 0 because 0 is itself a valid key index here. */
    return -1;
}

int kbd_waitkey(void) {
    /* Drops any character left over from before the wait, so a character read afterwards comes
       from the wait itself. */
    win_asciikey = 0;
    for (;;) {
        /* Keys become pending only through the window layer's event handling, so each round must
           process messages or the loop would never see a press. */
        win_checkmessages();
        int key = take_lowest_key();
        if (key >= 0) return key;
        /* The 15 ms pause between polls keeps the loop from spinning at full speed while no key is
           down. */
        SDL_Delay(15);
    }
}

int kbd_getkey(void) {
    int key = take_lowest_key();
    /* Turns "none pending" into 0, so callers cannot tell key 0 apart from no key. */
    return key >= 0 ? key : 0;
}

int kbd_checkkey(int key) {
    /* Bounds the index into win_keytable, so out-of-range numbers return 0 instead of reading
       outside the table. */
    if (key < 0 || key >= ZUL_KEYS) return 0;
    if (!win_keytable[key]) return 0;
    win_keytable[key] = 0;
    return 1;
}

int kbd_getascii(void) {
    /* Read, then clear: the character belongs to whichever caller gets it first, and a second call
       returns 0. */
    int ascii = win_asciikey;
    win_asciikey = 0;
    return ascii;
}

int kbd_getvirtualkey(void) {
    /* Taken the same way as the character: read and then cleared. */
    int key = win_virtualkey;
    win_virtualkey = 0;
    return key;
}

const char* kbd_getkeyname(int key) {
    /* Linear search that stops at the first match or at the sentinel, so kbd_getkeyname(13)
       returns "ENTER" while an unlisted key such as 500 falls through to "?". Key 255 itself also
       lands on the sentinel and gets "?", and 303 and 304 both map to "SHIFT". */
    const KeyName* entry = keyname;
    while (entry->key != 255 && entry->key != key) entry++;
    return entry->name;
}
