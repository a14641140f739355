// Bilinear doubling of one channel of an interleaved 8-bit image: rows only, or rows and
// columns. The channel goes through a plane with a 3-sample margin of replicated edge
// samples (the bilinear step reads one row below and one column right of the image).
#pragma once

namespace drivers {

// Sample (i, j) of the source lies at source + i x rowStep + j x pixelStep; the
// destination is written with the same pixel step and its own row step. (xFactor,
// yFactor) = (1, 2) gives width x 2 height samples, (2, 2) 2 width x 2 height: 1. Any
// other pair gives 0 before anything is allocated; so do a null pointer, a negative size,
// a pixel step below 1 and row steps shorter than their rows (nothing written). An empty
// source gives 1 with nothing written. Work planes: MemoryException.
int upsample2xChannel(const unsigned char* source, int pixelStep, int rowStep, int width, int height,
                      unsigned char* destination, int destinationRowStep, int xFactor, int yFactor);

}  // namespace drivers
