// The PSNR line of a scored zvvideo run.
#include "tools/video/psnr_scorer.h"

#include "tools/video/deinterlace_modes.h"
#include "tools/video/video_sequences.h"

namespace zvvideo {

// Keeps one PSNR a frame for the output and one for the baseline, both against the same truth, and
// folds each list into one figure for the line.
void Scorer::add(const RgbFrame& ours, const RgbFrame& baseline, const RgbFrame& truth) {
  if (kind_ == Kind::MeanRgb) {
    ours_.push_back(rgbPsnr(ours, truth, 12));
    base_.push_back(rgbPsnr(baseline, truth, 12));
  } else {
    ours_.push_back(lumaPsnr(ours, truth, 12));
    base_.push_back(lumaPsnr(baseline, truth, 12));
  }
}

std::string Scorer::line() const {
  const auto summary = [&](const std::vector<double>& v) {
    if (kind_ == Kind::MeanError) return psnrOfMeanError(v);
    double sum = 0.0;
    // Each term is divided before it is added, so an empty list gives 0.
    for (double p : v) sum += p / double(v.size());
    return sum;
  };
  return psnrLine(summary(ours_), name_, summary(base_));
}

}  // namespace zvvideo
