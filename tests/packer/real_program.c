/* A C64 program that pulls in a broad part of the C runtime (formatted I/O,
   sorting, files and directories, graphics, mouse and joystick drivers,
   conio), so that the packer tests have real compiled 6502 code to pack.
   It is only packed and unpacked, never run. */
#include <conio.h>
#include <ctype.h>
#include <dirent.h>
#include <em.h>
#include <errno.h>
#include <joystick.h>
#include <locale.h>
#include <mouse.h>
#include <serial.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tgi.h>
#include <time.h>

static int compare(const void* a, const void* b) { return *(const int*)a - *(const int*)b; }

int main(int argc, char** argv) {
    int v[16];
    char buf[80];
    long l;
    unsigned i;
    FILE* f;
    DIR* d;
    struct dirent* e;
    time_t t;

    for (i = 0; i < 16; ++i) v[i] = rand();
    qsort(v, 16, sizeof v[0], compare);
    printf("%d %ld %s %x %c %d\n", v[0], strtol(argv[0], 0, 10), argv[0], v[1], v[2], argc);
    sscanf("12 34", "%d %ld", &v[3], &l);
    sprintf(buf, "%08lx %-5s", l, "x");
    f = fopen("data", "r");
    if (f) {
        fgets(buf, sizeof buf, f);
        fclose(f);
    }
    d = opendir(".");
    while ((e = readdir(d)) != 0) cputs(e->d_name);
    closedir(d);
    t = time(0);
    puts(ctime(&t));
    puts(strerror(errno));
    setlocale(LC_ALL, "");
    tgi_install(tgi_static_stddrv);
    tgi_init();
    tgi_clear();
    tgi_line(0, 0, 100, 100);
    tgi_circle(50, 50, 20);
    tgi_outtext("hi");
    mouse_install(&mouse_def_callbacks, mouse_static_stddrv);
    joy_install(joy_static_stddrv);
    joy_read(0);
    clrscr();
    gotoxy(3, 4);
    cprintf("%s %u", buf, wherex());
    cgetc();
    em_load_driver("c64-reu.emd");
    ser_load_driver("c64-swlink.ser");
    return atoi(buf) + isalpha(buf[0]) + (int)strlen(buf) + (int)strtoul(buf, 0, 16);
}
