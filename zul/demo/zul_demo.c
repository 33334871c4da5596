/* zul-demo: a small host program for the zul game library modules.

   It opens a 320×200 window (shown twice as large), names every key pressed
   (zul_kbd), shows the mouse position on the virtual screen, its movement and
   its buttons (zul_mou) and the status word of each joystick (zul_joy), and
   plays a sample on the space bar (zul_smp; a raw file given on the command
   line is loaded with zul_raw). Escape or closing the window ends it.

   Every frame: win_checkmessages() collects the events, the modules read
   and take what they need, the screen is redrawn. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zul/demo/demo_text.h"
#include "zul/zul.h"

#define SCREEN_W 320
#define SCREEN_H 200
#define MIX_RATE 22050
#define SOUND_CHANNELS 4

#define BLUE 0x352879 /* the C64's blue and light blue */
#define LIGHTBLUE 0x6c5eb5
#define WHITE 0xffffff
#define YELLOW 0xeeee77

static void usage(FILE* to) {
    fprintf(to,
            "usage: zul-demo [sample.raw] [-t seconds] [-s screen.bmp]\n"
            "Shows keys, mouse and joysticks read by the zul modules; the space bar\n"
            "plays the sample (a signed 8-bit raw file, or a built-in chime).\n"
            "  -t seconds  quit by itself after that many seconds\n"
            "  -s file     save the last screen shown as a BMP picture on the way out\n"
            "  Escape or closing the window quits.\n");
}

/* What zul_error says, for messages. */
static const char* error_text(int error) {
    switch (error) {
    case ZUL_ERR_OPEN: return "cannot open it or find its size";
    case ZUL_ERR_READ: return "cannot read all of it";
    case ZUL_ERR_MEMORY: return "out of memory";
    default: return "failed";
    }
}

/* A short chime: a decaying sine of 880 Hz at the mixing rate. */
static SampleRec* make_chime(void) {
    const size_t length = MIX_RATE / 2;
    SampleRec* sample = snd_allocsample(length);
    if (!sample) return NULL;
    for (size_t i = 0; i < length; i++) {
        double t = (double)i / MIX_RATE;
        double v = sin(2 * M_PI * 880 * t) * exp(-6 * t);
        sample->start[i] = (signed char)lrint(v * 120);
    }
    sample->repeat = sample->start;
    sample->end = sample->start + length;
    sample->mode = SMP_PLAY;
    snd_ipcorrect(sample);
    return sample;
}

int main(int argc, char** argv) {
    const char* sample_file = NULL;
    const char* screenshot = NULL;
    double seconds = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0) {
            usage(stdout);
            return 0;
        } else if ((strcmp(argv[i], "-t") == 0 || strcmp(argv[i], "-T") == 0) && i + 1 < argc) {
            char* rest;
            seconds = strtod(argv[++i], &rest);
            if (*rest || !(seconds > 0)) {
                fprintf(stderr, "zul-demo: not a number of seconds: %s\n", argv[i]);
                return 1;
            }
        } else if ((strcmp(argv[i], "-s") == 0 || strcmp(argv[i], "-S") == 0) && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            usage(stderr);
            return 1;
        } else {
            sample_file = argv[i];
        }
    }

    if (!win_init() || !gfx_init(SCREEN_W, SCREEN_H, 2, "zul demo")) {
        fprintf(stderr, "zul-demo: cannot open a window (%s)\n", SDL_GetError());
        win_uninit();
        return 1;
    }
    char driver[32];
    if (SDL_VideoDriverName(driver, sizeof driver) &&
        (strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0))
        fprintf(stderr,
                "zul-demo: no display reachable, the window is not visible (SDL video driver %s)\n",
                driver);
    kbd_init();
    mou_init();

    /* Sound is welcome but not needed: without it snd_playsample does
       nothing. */
    if (!snd_init(MIX_RATE, SOUND_CHANNELS, 0))
        fprintf(stderr, "zul-demo: no sound (%s)\n", SDL_GetError());
    SampleRec* sample = NULL;
    if (sample_file) {
        sample = snd_loadrawsample(sample_file, 0, 0, 0);
        if (!sample) {
            fprintf(stderr, "zul-demo: %s: %s\n", sample_file, error_text(zul_error));
            snd_uninit();
            win_uninit();
            return 1;
        }
    } else {
        sample = make_chime();
    }
    snd_preventdistortion(2);

    int sticks = 0;
    for (unsigned j = 0; j < ZUL_JOYSTICKS; j++) sticks += joy_detect(j);

    /* The names of the last keys pressed, newest first. */
    enum { HISTORY = 6 };
    const char* history[HISTORY] = {0};
    const char* last_name = "-";
    int last_key = 0, last_ascii = 0;
    int moved_x = 0, moved_y = 0;
    unsigned next_channel = 0;
    Uint32 started = SDL_GetTicks();

    while (!win_quitted) {
        win_checkmessages();

        int key;
        while ((key = kbd_getkey()) != 0) {
            last_key = key;
            last_name = kbd_getkeyname(key);
            memmove(history + 1, history, (HISTORY - 1) * sizeof history[0]);
            history[0] = last_name;
            printf("key %d: %s\n", key, last_name);
            if (key == SDLK_ESCAPE) win_quitted = 1;
            if (key == SDLK_SPACE) {
                snd_playsample(sample, next_channel, MIX_RATE, 255, 128);
                next_channel = (next_channel + 1) % SOUND_CHANNELS;
            }
        }
        int ascii = kbd_getascii();
        if (ascii) last_ascii = ascii;
        fflush(stdout);

        unsigned mx, my;
        int dx, dy;
        mou_getpos(&mx, &my);
        mou_getmove(&dx, &dy);
        moved_x += dx;
        moved_y += dy;
        int buttons = mou_getbuttons();

        char line[80];
        demo_fillrect(0, 0, SCREEN_W, SCREEN_H, BLUE);
        demo_fillrect(8, 8, SCREEN_W - 16, 12, LIGHTBLUE);
        demo_drawtext(12, 10, "ZUL DEMO - ESC QUITS, SPACE PLAYS", WHITE);
        snprintf(line, sizeof line, "KEY %d: %s", last_key, last_name);
        demo_drawtext(12, 30, line, YELLOW);
        snprintf(line, sizeof line, "CHARACTER: %c (%d)",
                 last_ascii > 32 && last_ascii < 127 ? last_ascii : ' ', last_ascii);
        demo_drawtext(12, 42, line, WHITE);
        snprintf(line, sizeof line, "MOUSE %u,%u  MOVED %d,%d", mx, my, moved_x, moved_y);
        demo_drawtext(12, 60, line, WHITE);
        snprintf(line, sizeof line, "BUTTONS: %s %s %s", buttons & MOUSEB_LEFT ? "LEFT" : "-",
                 buttons & MOUSEB_MIDDLE ? "MIDDLE" : "-", buttons & MOUSEB_RIGHT ? "RIGHT" : "-");
        demo_drawtext(12, 72, line, WHITE);
        snprintf(line, sizeof line, "SOUND: %s", snd_sndinitted ? "ON" : "OFF");
        demo_drawtext(12, 84, line, WHITE);
        if (sticks == 0) demo_drawtext(12, 102, "NO JOYSTICKS", WHITE);
        for (unsigned j = 0, row = 0; j < ZUL_JOYSTICKS; j++) {
            if (!joy[j]) continue;
            snprintf(line, sizeof line, "JOY %u: $%04X", j,
                     (unsigned)joy_getstatus(j, 8000) & 0xffff);
            demo_drawtext(12, 102 + 10 * (int)row++, line, WHITE);
        }
        demo_drawtext(200, 30, "LAST KEYS:", WHITE);
        for (int h = 0; h < HISTORY && history[h]; h++)
            demo_drawtext(206, 42 + 10 * h, history[h], h == 0 ? YELLOW : LIGHTBLUE);
        /* A cross at the mouse position on the virtual screen. */
        demo_fillrect((int)mx - 3, (int)my, 7, 1, YELLOW);
        demo_fillrect((int)mx, (int)my - 3, 1, 7, YELLOW);
        gfx_updatepage();

        if (seconds > 0 && SDL_GetTicks() - started >= (Uint32)(seconds * 1000)) break;
        SDL_Delay(20);
    }

    int status = 0;
    if (screenshot && SDL_SaveBMP(SDL_GetVideoSurface(), screenshot) < 0) {
        fprintf(stderr, "zul-demo: cannot write %s (%s)\n", screenshot, SDL_GetError());
        status = 1;
    }
    snd_uninit();
    snd_freesample(sample);
    mou_uninit();
    kbd_uninit();
    win_uninit();
    return status;
}
