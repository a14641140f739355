// Drawing into 8-bit single-channel planes given as (first byte, row step in bytes,
// width, height): a horizontal span, a filled disc and a line stroked with a round
// brush. Everything is clipped: nothing outside columns 0..width-1 and rows
// 0..height-1 is written. Pixel (x, y) is the byte at y * step + x.
#pragma once

// Sets the bytes min(x0, x1)..max(x0, x1) of row y, clipped. Returns 1, or 0 when y lies
// outside or the clipped span is empty.
int drawHLine8u(unsigned char* plane, int step, int width, int height, int x0, int x1, int y,
                unsigned char value);
inline int drawSpan8u(unsigned char* plane, int step, int width, int height, int x0, int x1, int y,
                      unsigned char value) {
  return drawHLine8u(plane, step, width, height, x0, x1, y, value);
}

// Filled disc: for each row offset d in -radius..radius the half width
// trunc(sqrt(radius^2 - d^2) + 0.49). Radius 0 sets the single pixel. Returns 0 for a
// negative radius or a radius-0 pixel outside the plane, else 1.
int drawDisc8u(unsigned char* plane, int step, int width, int height, int cx, int cy, int radius,
               unsigned char value);

// Discs (single pixels for radius 0) along the line from (x0, y0) to (x1, y1), one per
// step of the major axis (x when |y1 - y0| < |x1 - x0|, else y). A negative radius draws
// nothing. A stroke whose stamps would fill millions of spans (a radius or a line far larger
// than the plane) is drawn as the shape those discs cover, within a pixel of them, in one
// span a row. Returns 1.
int drawThickLine8u(unsigned char* plane, int step, int width, int height, int x0, int y0, int x1,
                    int y1, int radius, unsigned char value);
