// The spatial estimate of the lines missing between a field's rows, shared by the
// nine-field routine and the three-plane core: the kernel phase half way down where its
// taps reach, and along the band it cannot reach the line average of the field rows
// around each missing line, so that a driver writing the whole estimate back writes lines
// as close to the truth as the plainest deinterlacer's.
#pragma once

#include "imgbuf/img_buf_p3.h"

// missing (made f0's size) at (x, y): the kernel phase (0, 1) of f0 over x = 3 .. w - 4,
// y = 3 .. h - 4; elsewhere the rounded mean (ties to even) of f0 rows y and y + 1, and
// f0's own row for the last line. A field narrower or lower than 7 is the line average
// throughout. Allocates nothing beyond missing's resize (MemoryException).
void missingLineEstimate(const ImgBufP3<unsigned char>& f0, ImgBufP3<unsigned char>& missing);
