// The PSNR line of a scored zvvideo run: each output against its truth beside the mode's
// baseline made from the same frame of the mode's input.
#pragma once

#include <string>
#include <vector>

#include "tools/video/rgb_frame.h"

namespace zvvideo {

class Scorer {
 public:
  // The mean of the frames' RGB or luma PSNRs, or the PSNR of their mean luma error.
  enum class Kind { MeanRgb, MeanLuma, MeanError };
  Scorer(Kind kind, std::string baselineName) : kind_(kind), name_(std::move(baselineName)) {}
  void add(const RgbFrame& ours, const RgbFrame& baseline, const RgbFrame& truth);
  bool any() const { return !ours_.empty(); }
  std::string line() const;

 private:
  Kind kind_;
  std::string name_;
  std::vector<double> ours_, base_;
};

}  // namespace zvvideo
