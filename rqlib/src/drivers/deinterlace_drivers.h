// Deinterlacing of the middle one of five interlaced caller frames, without state between
// calls: the frames are split into fields, the centre field (one field of the middle
// frame) and the four fields before and after it in time go to a deinterlacing algorithm,
// and its two results go back into alternate rows: the refined centre field into its own
// rows, the computed missing lines into the rows below them.
//   deinterlaceFramesRGB      whole packed 8-bit RGB frames, the nine-field routine
//   deinterlaceCoreFramesRGB  whole packed 8-bit RGB frames, the three-plane core
//   deinterlaceFramesARGBBlock one block of ARGB frames, the luma core (chroma of the
//                              missing lines: rounded means of the centre lines around them)
#pragma once

#include "di/deinterlace_core.h"

namespace drivers {

// Which field of which frame: frames[frame], frame rows startRow, startRow + 2, ...
struct FieldSource {
  int frame;
  int startRow;
};

// Field k (-4 .. 4, 0 the centre) around the centre field in time order. The centre is the
// even field of frames[2] when centreEven (start row p = 0), else its odd field (p = 1);
// each frame's even field comes first in time when topFieldFirst. Fields of the centre's
// parity start at row p, the others at row p + 1, so that their line i lies just below the
// centre's line i, where missing line i belongs.
FieldSource deinterlaceFieldSource(bool centreEven, bool topFieldFirst, int k);

// Which fields and which of their rows: the middle frame's even field is the centre when
// centreEven, and each frame's even field is the earlier one when topFieldFirst.
struct FieldOrder {
  int centreEven = 1;
  int topFieldFirst = 1;
};

// The nine fields of the RGB drivers, in the algorithms' order F0, F-1 .. F-4, F+1 .. F+4,
// as Y, Cb, Cr images of width x height / 2 (allocated here), read F0, F+1 .. F+4, F-1 .. F-4.
// The caller has checked the frames (width, height / 2 at least 1). MemoryException.
void readFieldsRGB(unsigned char* const frames[5], int width, int height, const FieldOrder& order,
                   ImgBufP3<unsigned char> (&fields)[9], ImgBufP3<unsigned char>& work);

// Settings of the nine-field routine: mode 0 converts the result back to RGB, 1 writes Y,
// Cb, Cr with the routine's weight display in Cr, any other value Y, Cb, Cr without it.
struct NineFieldSettings {
  int mode = 0;
  float missingSigma = 0.f;
  float currentSigma = 0.f;
  int listSize = 0;
};

// frames: five packed 8-bit RGB frames of width x height (rows 3 x width bytes) in time
// order; frames[2] is rewritten: rows p + 2i take the refined centre field, rows
// p + 2i + 1 the missing lines, for i below height / 2 (with p = 1 row 0 keeps its
// pixels, with p = 0 and an odd height the last row). The current lines' own weight is
// 1.0, the missing lines' 0.05. A refusal of the routine (a field narrower than 58 or lower
// than 38, a list size outside 1 .. 8) leaves the centre field and its line repeats.
// Returns 1 (also for an empty frame); 0, frames untouched, for a null frame, a negative
// size, a frame too wide for an int row pair or a sigma that is not finite. A failed
// allocation throws MemoryException before frames[2] is written.
int deinterlaceFramesRGB(unsigned char* const frames[5], int width, int height, const FieldOrder& order,
                         const NineFieldSettings& s);

// The same through the three-plane core with s (its chroma weight and error-smoothing
// sigmas included); the result is RGB when s.weightMap is off, else Y, Cb, Cr with the
// weight map in Cr. 0 also for a setting that is not finite.
int deinterlaceCoreFramesRGB(unsigned char* const frames[5], int width, int height, const FieldOrder& order,
                             const DeinterlaceSettings& s);

// Five ARGB frames of width x height (row steps in bytes) and the output frame the block
// goes to; alpha (byte 0) is never read nor written.
struct ArgbFrames {
  const unsigned char* const* frames = nullptr;
  const int* steps = nullptr;
  unsigned char* output = nullptr;
  int outputStep = 0;
  int width = 0;
  int height = 0;
};

// The block (x, y, bw, bh), clipped to the frame, deinterlaced into the output frame
// through the luma core (s: sigma, ownWeight, listSize, balance, weightMap): fields are
// read 38 columns and 38 field lines around the block (outside the frame by replication),
// luma of the centre and its eight neighbours, the centre's colour; the missing lines'
// chroma is the rounded mean (ties to even) of the centre lines above and below. The
// output is RGB unless s.weightMap, then Y, Cb, Cr with the weight map in Y. Rows
// written: bh / 2 lines of each field from row y + p; a block reaching the frame's last
// row writes every row down to it, and a block at row 0 with p = 1 also row 0 (from the
// missing line above the centre's first line), so blocks tiling the frame write every row.
// Returns 1; 0, nothing written, for null frames or steps, a step below 4 x width or whose
// double does not fit an int, a block whose corner lies outside the frame, bw or bh below
// 2, an odd y (its rows would swap the fields), or a setting that is not finite. A failed
// allocation throws MemoryException before the output is written.
int deinterlaceFramesARGBBlock(const ArgbFrames& f, int x, int y, int bw, int bh, const FieldOrder& order,
                               const DeinterlaceSettings& s);

}  // namespace drivers
