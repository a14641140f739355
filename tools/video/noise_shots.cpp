// The shots of a clip by its picture's level and its noise (see noise_shots.h).
#include "tools/video/noise_shots.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tools/video/filter_plan.h"

namespace zvvideo {
namespace {

// A frame departs from a shot where its blocks lie this far from the shot's over the bands
// of brightness (half the summed differences of their shares: 0 alike, 1 nothing in common):
// a cut to another picture or a fade moves more, a pan or a moving subject less.
constexpr double kLevelChange = 0.25;
// Or where the noise of one of its planes reads this many times the shot's, or the shot's
// this many times its own: the measure reads steady noise within a few percent from frame to
// frame, and the trial's shares hold for noise about the one they were tried at.
constexpr double kNoiseChange = 1.2;

// Half the summed differences of the two spreads of blocks over the bands.
double levelDistance(const std::array<int, kNoiseBands>& frame, const std::array<double, kNoiseBands>& shot) {
  double frameBlocks = 0.0, shotBlocks = 0.0;
  for (std::size_t j = 0; j < std::size_t(kNoiseBands); ++j) {
    frameBlocks += frame[j];
    shotBlocks += shot[j];
  }
  if (frameBlocks <= 0.0 || shotBlocks <= 0.0) return 0.0;
  double apart = 0.0;
  for (std::size_t j = 0; j < std::size_t(kNoiseBands); ++j) apart += std::fabs(frame[j] / frameBlocks - shot[j] / shotBlocks);
  return 0.5 * apart;
}

// The RMS noise of a plane over the frame's blocks.
double planeNoise(const std::array<double, kNoiseBands>& sigma, const std::array<int, kNoiseBands>& blocks) {
  double power = 0.0, count = 0.0;
  for (std::size_t j = 0; j < std::size_t(kNoiseBands); ++j) {
    power += blocks[j] * sigma[j] * sigma[j];
    count += blocks[j];
  }
  return count > 0.0 ? std::sqrt(power / count) : 0.0;
}

}  // namespace

ClipNoise NoiseShot::noise() const {
  std::vector<const BandSigmas*> read;
  for (const BandSigmas& r : readings) read.push_back(&r);
  return combinedNoise(read);
}

void NoiseShots::add(const FrameNoise& frame) {
  pending_.push_back(frame);
  ++added_;
  // Frame decided_ is known once the frames that confirm a change there are here.
  while (decided_ + kConfirming < added_) decide();
}

void NoiseShots::end() {
  if (ended_) return;
  ended_ = true;
  while (decided_ < added_) decide();
  if (!shots_.empty()) shots_.back().ended = true;
}

NoiseShots::Departure NoiseShots::departs(const FrameNoise& frame, const NoiseShot& shot) const {
  // A shot measured on its first frame alone is set beside the frame read alone.
  const BandSigmas& reading = shot.readings.size() == 1 ? frame.alone : frame.sigma;
  const ClipNoise mine = combinedNoise({&reading}), theirs = shot.noise();
  bool rises = false;
  for (std::size_t p = 0; p < 3; ++p) {
    const double a = planeNoise(mine.sigma[p], frame.blocks), b = planeNoise(theirs.sigma[p], frame.blocks);
    if (std::max(a, b) < kLeastTrialNoise) continue;
    if (b > kNoiseChange * a) return Departure::Falls;
    rises = rises || a > kNoiseChange * b;
  }
  return rises || levelDistance(frame.blocks, shot.blocks) > kLevelChange ? Departure::Other : Departure::None;
}

void NoiseShots::decide() {
  const FrameNoise& frame = pending_.front();
  const int i = decided_;
  const bool cut = !shots_.empty() && frame.cut;
  bool begins = shots_.empty() || cut, departing = false;
  if (!begins) {
    // A change of noise or level holds over the frames after it: a flash, a misreading, or an
    // intra frame and the frame read with it depart alone. A shot whose noise falls below it
    // is filtered too strongly: it ends at once; the trial that a change of level or a rise of
    // the noise asks for waits for the shot's first frames.
    const NoiseShot& shot = shots_.back();
    Departure d = departs(frame, shot);
    departing = d != Departure::None && pending_.size() > 1;
    bool falls = d == Departure::Falls;
    for (std::size_t k = 1; departing && k < pending_.size() && !pending_[k].cut; ++k) {
      d = departs(pending_[k], shot);
      departing = d != Departure::None;
      falls = falls || d == Departure::Falls;
    }
    begins = departing && (falls || shot.frames >= kShortestShot);
  }
  if (cut) cuts_.push_back(i);
  if (begins) {
    NoiseShot shot;
    shot.first = i;
    if (!shots_.empty()) {
      shots_.back().ended = true;
      shot.scene = cut ? i : shots_.back().scene;
    }
    shots_.push_back(std::move(shot));
  }
  NoiseShot& shot = shots_.back();
  ++shot.frames;
  // The shot's first frames are its noise, the median of their readings (a coded shot's first
  // frame, read alone, reads low); a frame that waits in a shot it departs from later is
  // measured with the next shot, not with this.
  if ((begins || !departing || shot.frames <= kShotReadings) && int(shot.readings.size()) < kShotReadings) {
    shot.readings.push_back(begins ? frame.alone : frame.sigma);
    shot.lastRead = i;
    for (std::size_t j = 0; j < std::size_t(kNoiseBands); ++j) shot.blocks[j] += frame.blocks[j];
  }
  pending_.pop_front();
  ++decided_;
}

const NoiseShot* NoiseShots::shotOf(int i) const {
  if (i < 0 || i >= decided_) return nullptr;
  for (auto s = shots_.rbegin(); s != shots_.rend(); ++s)
    if (s->first <= i) return i < s->first + s->frames ? &*s : nullptr;
  return nullptr;
}

int NoiseShots::sceneEnd(int i, int through) const {
  const auto next = std::upper_bound(cuts_.begin(), cuts_.end(), i);
  return next != cuts_.end() && *next <= through ? *next - 1 : -1;
}

void NoiseShots::letGoBefore(int frame) {
  while (shots_.size() > 1 && shots_.front().first + shots_.front().frames <= frame) shots_.pop_front();
  while (!cuts_.empty() && cuts_.front() < shots_.front().first) cuts_.pop_front();
}

}  // namespace zvvideo
