// Test sequences of the video driver, with their truth: a pan over a photograph, its
// co-sited decimation by 2 (the input of the 2x modes), its interlacing (the input of the
// deinterlacing modes), seeded Gaussian noise, and the luma PSNR that scores a result.
#pragma once

#include <string>
#include <vector>

#include "imageio/host_image.h"
#include "tools/video/rgb_frame.h"

namespace zvvideo {

// `frames` crops of 3/4 of the photograph's width and height (even sizes), crop k moved
// by (k dx, k dy) pixels from the first; the first crop starts at the side the motion
// leaves from. Depth 16 scales the photograph's 8-bit values to 0..32767. Throws
// std::invalid_argument when the motion leaves the photograph or an argument is bad.
std::vector<RgbFrame> panSequence(const zvhost::HostImage& photo, int frames, int dx, int dy, int depth);

// The same pan one frame at a time (the photograph is kept, the frames made on demand).
class PanFrames {
 public:
  // Throws as panSequence.
  PanFrames(const zvhost::HostImage& photo, int frames, int dx, int dy, int depth);
  int count() const { return frames_; }
  // Crop k of the pan; std::invalid_argument outside 0 .. count() - 1.
  RgbFrame frame(int k) const;

 private:
  zvhost::HostImage image_;
  int frames_, dx_, dy_, depth_;
  int width_ = 0, height_ = 0, x0_ = 0, y0_ = 0;
};

// Half size, sample (i, j) = the [1 2 1]/4 x [1 2 1]/4 smoothing at source sample
// (2i, 2j) (phase (0, 0) on the source sample), edges replicated, rounded.
RgbFrame coSitedHalf(const RgbFrame& frame);

// Each channel smoothed by a normalised Gaussian of standard deviation sigma (taps to
// 3 sigma, edges replicated), rounded: the blurred input of the sharpening modes.
// std::invalid_argument for a sigma that is not positive and finite or above 50.
RgbFrame gaussianBlur(const RgbFrame& frame, double sigma);

// Doubled by separable Lanczos-3 interpolation with output sample 2i on input sample i
// (the co-sited phase of coSitedHalf), edges replicated, rounded and clamped: the
// baseline of the 2x modes.
RgbFrame lanczos2x(const RgbFrame& frame);

// Frame k takes its even rows (top field) from frames[2k] and its odd rows from
// frames[2k + 1]; an odd last frame is dropped.
std::vector<RgbFrame> interlace(const std::vector<RgbFrame>& frames);

// One interlaced frame of two field times: the earlier one's even rows and the later one's
// odd rows when topFieldFirst, else the earlier one's odd rows and the later one's even rows.
RgbFrame interlaceFields(const RgbFrame& earlier, const RgbFrame& later, bool topFieldFirst);

// The field of rows y with y % 2 == parity kept and the other rows made the rounded mean
// of the kept rows above and below (the nearest kept row at the top and bottom): the
// baseline of the deinterlacing modes.
RgbFrame lineAverage(const RgbFrame& frame, int parity);

// Gaussian noise of standard deviation sigma (in sample units), rounded and clamped;
// the same seed gives the same noise.
void addGaussianNoise(RgbFrame& frame, double sigma, unsigned seed);

// PSNR of the luma (0.299 R + 0.587 G + 0.114 B) of a against b, peak the sample range,
// without a border of `border` samples; infinity when equal. Throws std::invalid_argument
// for frames of different sizes or depths, or nothing left inside the border.
double lumaPsnr(const RgbFrame& a, const RgbFrame& b, int border = 12);

// PSNR over the three channels of a against b, otherwise as lumaPsnr.
double rgbPsnr(const RgbFrame& a, const RgbFrame& b, int border = 12);

// "PSNR <ours> dB baseline <name> <value> dB"; the name must be one token without blanks
// (std::invalid_argument otherwise).
std::string psnrLine(double ours, const std::string& baselineName, double baseline);

}  // namespace zvvideo
