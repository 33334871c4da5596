/* Drawing for the demo host: filled boxes and text in a small 5×7 font of
   capitals, digits and punctuation, on the virtual screen of zul_gfx. */
#ifndef DEMO_TEXT_H
#define DEMO_TEXT_H

#include <stdint.h>

/* Fills a rectangle, clipped to the screen. */
void demo_fillrect(int x, int y, int w, int h, uint32_t rgb);

/* Draws text with its top left corner at (x, y), 6 pixels a character;
   lower-case letters are drawn as capitals, unknown characters as boxes.
   Returns the x after the text. */
int demo_drawtext(int x, int y, const char* text, uint32_t rgb);

#endif
