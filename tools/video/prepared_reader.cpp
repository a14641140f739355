// The frames a zvvideo mode works on, prepared from the input as they are read.
#include "tools/video/prepared_reader.h"

#include <iterator>
#include <string>

#include "tools/video/video_sequences.h"

namespace zvvideo {

bool PreparedReader::next(RgbFrame* out) {
  RgbFrame a;
  if (!readOne(&a)) return false;
  if (steps_.interlace) {
    RgbFrame b;
    if (!readOne(&b)) return false;  // an odd last field time is dropped
    a = interlaceFields(a, b, steps_.topFieldFirst);
  }
  *out = std::move(a);
  return true;
}

std::unique_ptr<RgbFrame> PreparedReader::takeTruth(int t) {
  std::lock_guard<std::mutex> lock(truthMutex_);
  auto it = truth_.find(t);
  if (it == truth_.end()) return nullptr;
  auto f = std::make_unique<RgbFrame>(std::move(it->second));
  truth_.erase(truth_.begin(), std::next(it));
  return f;
}

bool PreparedReader::readOne(RgbFrame* f) {
  const bool got = !stopped_ && in_.next(f);
  // What in named since (it only adds to its list).
  if (!stopped_)
    for (std::size_t i = damaged().size(); i < in_.damaged().size(); ++i) noteDamaged(in_.damaged()[i]);
  if (!stopped_) takeRefused(in_.refused());
  if (!got) {
    info_ = in_.info();
    if (!stopped_ && !in_.problem().empty()) endEarly(in_.problem());
    return false;
  }
  info_ = in_.info();
  // Every mode works on frames of one size: a stream that changes size ends there, as a
  // damaged one does, for all of them alike.
  if (k_ == 0) {
    width_ = f->width;
    height_ = f->height;
  } else if (f->width != width_ || f->height != height_) {
    stopped_ = true;
    endEarly("frame " + std::to_string(k_ + 1) + " is " + std::to_string(f->width) + " x " + std::to_string(f->height) +
             " where the frames before are " + std::to_string(width_) + " x " + std::to_string(height_));
    return false;
  }
  if (steps_.keepCleanTruth) keepTruth(*f);
  if (steps_.noise > 0.0) addGaussianNoise(*f, steps_.noise, unsigned(k_ + 1));
  if (steps_.keepNoisyTruth) keepTruth(*f);
  if (steps_.coSitedHalf) *f = coSitedHalf(*f);
  if (steps_.blur) *f = gaussianBlur(*f, 1.0);
  ++k_;
  return true;
}

void PreparedReader::keepTruth(const RgbFrame& f) {
  RgbFrame copy = f;
  std::lock_guard<std::mutex> lock(truthMutex_);
  truth_[k_] = std::move(copy);
}

}  // namespace zvvideo
