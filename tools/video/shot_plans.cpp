// The temporal filters' plans shot by shot (see shot_plans.h).
#include "tools/video/shot_plans.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace zvvideo {
namespace {

std::string framesNamed(int first, int last) {
  return first == last ? "frame " + std::to_string(first) : "frames " + std::to_string(first) + "-" + std::to_string(last);
}

double largestOf(const std::array<double, kNoiseBands>& sigmas) { return *std::max_element(sigmas.begin(), sigmas.end()); }

}  // namespace

ShotPlans::ShotPlans(TrialFilter trial, std::vector<NamedValue> settings, bool quiet)
    : trial_(std::move(trial)), settings_(std::move(settings)), n_(int(settingValue(settings_, "n"))), quiet_(quiet) {}

// A shot's frame is known once the frames that confirm a change there are read; its noise
// once its first frames are known, and the last frame its trial frame is filtered with.
int ShotPlans::lookAhead(int n) { return std::max(NoiseShots::kShotReadings - 1, 2 * n) + NoiseShots::kConfirming; }

void ShotPlans::plan(const FrameWindow& window, int first, int last) {
  for (; measured_ < window.count(); ++measured_) shots_.add(meter_.measure(window.at(measured_)));
  if (window.ended()) shots_.end();
  for (int k = first; k <= last && k < window.count(); ++k) {
    const NoiseShot* shot = shots_.shotOf(k);
    if (shot == nullptr) throw std::logic_error("frame " + std::to_string(k) + " is planned before its shot is known");
    if (planned_.empty() || planned_.back().first < shot->first) planShot(*shot, window);
  }
  shots_.letGoBefore(first);
  while (planned_.size() > 1 && planned_[1].first <= first) planned_.pop_front();
}

// The trial frame lies n frames into the shot, so that the frames it is filtered with are
// the shot's, or in the middle of a shorter shot.
void ShotPlans::planShot(const NoiseShot& shot, const FrameWindow& window) {
  if (!NoiseShots::measured(shot)) throw std::logic_error("a shot is planned before its noise is measured");
  const ClipNoise noise = shot.noise();
  const std::vector<double> sigmas = trialSigmas(noise);
  const int trialFrame = shot.first + std::min(n_, shot.ended ? (shot.frames - 1) / 2 : shot.frames - 1);
  Planned p;
  p.first = shot.first;
  p.scene = shot.scene;
  planned_.push_back(p);  // framesFor reads the shot's scene
  p.plan = planFilter(noise, framesFor(trialFrame, trialFrame, window), trialFrame, sigmas, trial_);
  planned_.pop_back();
  p.settings = settings_;
  for (NamedValue& v : p.settings)
    if (std::string(v.name) == "sigma") v.value = p.plan.sigma;
  planned_.push_back(std::move(p));
  if (quiet_) return;
  // Frames are numbered from 1 as the user counts them.
  const FilterPlan& plan = planned_.back().plan;
  const double luma = largestOf(noise.sigma[0]), chroma = std::max(largestOf(noise.sigma[1]), largestOf(noise.sigma[2]));
  const std::string from = std::to_string(shot.first + 1);
  const std::string measured = framesNamed(shot.first + 1, shot.lastRead + 1);
  if (sigmas.empty())
    std::fprintf(stderr, "zvvideo: sigma 0 from frame %s: the noise measured on %s (up to %.1f in luma, %.1f in chroma) is too low to filter; frames left as they are\n",
                 from.c_str(), measured.c_str(), luma, chroma);
  else if (plan.sigma == 0.0)
    std::fprintf(stderr, "zvvideo: sigma 0 from frame %s: the noise measured on %s (up to %.1f in luma, %.1f in chroma) gains nothing filtered on trial; frames left as they are\n",
                 from.c_str(), measured.c_str(), luma, chroma);
  else
    std::fprintf(stderr, "zvvideo: sigma %.1f from frame %s (the noise measured on %s, up to %.1f in luma, %.1f in chroma; on trial frame %d the filtered planes kept by band gain %.1f dB)\n",
                 plan.sigma, from.c_str(), measured.c_str(), luma, chroma, trialFrame + 1, plan.gain);
}

FrameAt ShotPlans::framesFor(int first, int last, const FrameWindow& window) const {
  const int lo = shotOf(first).scene, hi = shots_.sceneEnd(first, last + n_);
  return [&window, lo, hi](int i) -> const RgbFrame& { return window.at(hi >= 0 ? std::clamp(i, lo, hi) : std::max(i, lo)); };
}

const ShotPlans::Planned& ShotPlans::shotOf(int k) const {
  for (auto p = planned_.rbegin(); p != planned_.rend(); ++p)
    if (p->first <= k) return *p;
  throw std::logic_error("frame " + std::to_string(k) + " has no plan");
}

}  // namespace zvvideo
