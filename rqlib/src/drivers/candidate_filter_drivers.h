// Frame-sequence drivers of the multi-frame candidate filter: 2n + 1 caller frames (the
// centre at index n) read into YCbCr images, the centre filtered with the help of its
// neighbours, and the result written back - into the centre frame itself (whole packed-RGB
// frames) or into the block of a separate output frame (blocks of ARGB frames). The motion
// search range is 4 both ways. The 16-bit form has no filter: it writes the centre back
// through its YUV images.
#pragma once

#include "tempfilt/candidate_filter.h"

namespace drivers {

// Frames of width x height packed 8-bit RGB (row step 3 x width bytes), n 0..4; the
// blurred filter with s (its range replaced by 4, 4); the filtered centre written over
// frames[n] as RGB, or as Y, Cb, Cr when s.showWeights != 0. Frames too small for the
// filter's margins get the centre's colour round trip. 1 when done (an empty frame:
// nothing to do); 0, nothing written, for n outside 0..4, a null frame, a negative size,
// rows beyond the int range, a keep out of range or a float setting that is not finite.
// A failed allocation throws MemoryException before the centre is written.
int filterFramesRGB(unsigned char* const* frames, int n, int width, int height, const CandidateFilterSettings& s);

// Where a block of the ARGB driver lies and the size of its images: the block clipped to
// the frame (width, height), the border 4n + 12 (n = count / 2) read around it and the
// images' size (block + twice the border).
struct FilterBlockGeometry {
  int width, height;
  int border;
  int imageWidth, imageHeight;
};
FilterBlockGeometry filterBlockGeometry(int count, int frameWidth, int frameHeight, int x, int y, int bw, int bh);

// count (3, 5, 7 or 9) ARGB frames of width x height (row steps in steps[], bytes), the
// block (x, y, bw, bh) of each read with its border (edges replicated outside the frame),
// the mean-ranked filter with s (range 4, 4), and the block's filtered pixels written to
// the same place of `output` (outputStep bytes), clipped to the frame; alpha bytes are
// never written. type 0 is 8-bit ARGB; types 1 and 2 have no processing and return 1
// untouched. 0, nothing written, for another count (checked first), another type,
// settings the filter cannot use (as filterFramesRGB), null
// frames, steps or output, steps below 4 x width, or a block that does not start inside
// the frame or is empty.
int filterFramesARGBBlock(int type, const unsigned char* const* frames, const int* steps, int width, int height,
                          int count, int x, int y, int bw, int bh, unsigned char* output, int outputStep,
                          const CandidateFilterSettings& s);

// Frames of width x height packed signed 16-bit RGB of 0..32767 (row step 3 x width
// samples), n 0..3: the centre goes through its Y, U, V images and back (as Y, U, V when
// showWeights != 0); there is no 16-bit filter. 1 when done; 0, nothing written, for n
// outside 0..3, a null frame, a negative size or rows beyond the int range.
int filterFramesRGB16(short* const* frames, int n, int width, int height, int showWeights);

}  // namespace drivers
