// 2x super-resolution of the centre of seven caller frames: the frames (or one block of
// them, with a 38-pixel margin) are read into 8-bit YCbCr images, one multi-frame 2x
// algorithm fills the four phase images of the doubled centre, and the phases are written
// back as one frame of twice the width and height. No state is kept between calls.
#pragma once

#include "imgbuf/img_buf_p3.h"

namespace drivers {

inline constexpr int kSequenceFrames = 7;
inline constexpr int kSequenceCentre = 3;
inline constexpr int kSequenceBlockMargin = 38;  // read around a block on every side

// The seven-frame 2x settings (sigma[4], ownWeight[4], candidates kept 1..8, weight display).
struct SevenFrameSettings {
  const float* sigma = nullptr;
  const float* ownWeight = nullptr;
  int listSize = 4;
  int showWeights = 0;
};

// The three-plane 2x core's settings (four values a phase, listSizes spatial and temporal);
// spatialSigma and temporalSigma are used (and required) by the blurred-ranking form only.
struct CoreP3Settings {
  const float* sigma = nullptr;
  float amount = 1.0f;
  const float* ownWeight = nullptr;
  const float* chromaWeight = nullptr;
  const int* listSizes = nullptr;
  const float* balance = nullptr;
  const float* spatialSigma = nullptr;
  const float* temporalSigma = nullptr;
  int showWeights = 0;
};

// The luma tile core's settings; amount is the driver's sharpening amount (lumaSharpening).
// balance is the caller's array: set to four zeros when a neighbour frame is missing.
struct LumaCoreSettings {
  const float* sigma = nullptr;
  float amount = 1.0f;
  const float* ownWeight = nullptr;
  const int* keep = nullptr;
  float* balance = nullptr;
  int showWeights = 0;
};

// Seven four-byte ARGB frames (byte 0 alpha) of width x height with their row steps.
struct ArgbSequence {
  const unsigned char* const* frames = nullptr;
  const int* steps = nullptr;
  int width = 0, height = 0;
  int count = kSequenceFrames;
};

// A block of the frames (corner and size) and the double-size ARGB frame it is written to.
struct ArgbBlockTarget {
  int x = 0, y = 0, width = 0, height = 0;
  unsigned char* output = nullptr;
  int outputStep = 0;
};

// A block clipped to the frame (width, height) and the size of the images it is read into:
// the clipped size plus the margin on both sides, the height rounded up to even.
struct SequenceBlock {
  int x = 0, y = 0, width = 0, height = 0;
  int readWidth = 0, readHeight = 0;
};
// False when the block does not start inside the frame or is empty.
bool sequenceBlock(int frameWidth, int frameHeight, int x, int y, int bw, int bh, SequenceBlock* block);

// What the luma driver makes of its amount: the core's amount ((amount - 1) / 2 + 1 above
// 1.0001, else the amount) and, when that is above 1.05, the edge enhancer's gains
// (edge gain three times, base gain once the core's amount).
struct LumaSharpening {
  float coreAmount;
  bool sharpens;
  float edgeGain, baseGain;
};
LumaSharpening lumaSharpening(float amount);

// Chroma of the four output phases from the centre image K, read from (px, py): phase
// (0, 0) K's own Cb and Cr, (1, 0) the rounded mean (ties to even) of K and its right
// neighbour, (0, 1) of K and the sample below, (1, 1) of the (1, 0) and (0, 1) values.
// The outputs' sizes say how much is written; K must hold one more column and row.
void phaseChromaMeans(const ImgBufP3<unsigned char>& centre, int px, int py, ImgBufP3<unsigned char>& a,
                      ImgBufP3<unsigned char>& b, ImgBufP3<unsigned char>& c, ImgBufP3<unsigned char>& d);

// Whole frames of packed 8-bit RGB (row step 3 x width) into a packed RGB frame of
// 2 width x 2 height (row step 6 x width) through the seven-frame 2x algorithm, or through
// the three-plane core with blurred ranking. The output holds RGB, or with showWeights the
// phases' Y, Cb, Cr unconverted. When the algorithm refuses frames too small for it the
// output is the centre frame's YCbCr with every pixel repeated 2 x 2.
// 1 when run; 0, nothing written, for centre != 3, a null frame list, frame, output or
// settings array, a size below 1 or one whose output rows do not fit an int, a list size
// out of range (seven-frame 1..8; core lists each >= 1, together <= 12) or a setting that
// is not finite.
// A failed allocation throws MemoryException before the output is written.
int sr2xFramesRGB(const unsigned char* const* frames, int centre, int width, int height, unsigned char* output,
                  const SevenFrameSettings& s);
int sr2xBlurFramesRGB(const unsigned char* const* frames, int centre, int width, int height, unsigned char* output,
                      const CoreP3Settings& s);

// One block of seven ARGB frames through the three-plane core, written to the block's
// pixels (columns 2x .. 2(x + bw') - 1, rows 2y .. 2(y + bh') - 1) of the double-size
// output; alpha bytes are never written. 1 when run; 0, nothing written, for count != 7, a
// null frame, step list, output or settings array, settings refused as above, a row step
// shorter than its frame's rows, or a block that does not start inside the frame or is empty.
int sr2xFramesARGBBlock(const ArgbSequence& frames, const ArgbBlockTarget& block, const CoreP3Settings& s);

// The same block through the luma tile core: chroma from the centre's samples by rounded
// means, luma sharpened by the edge enhancer as lumaSharpening says. Only the centre frame
// is required: a missing neighbour reads as the centre's luma and sets the caller's
// balance to zeros (no temporal candidates). Refusals as sr2xFramesARGBBlock (keep as the
// core lists), and an amount outside -100..100.
int sr2xLumaFramesARGBBlock(const ArgbSequence& frames, const ArgbBlockTarget& block, const LumaCoreSettings& s);

}  // namespace drivers
