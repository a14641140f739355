// The noise share of a chroma subband's smooth areas, from its windows' energies.
#include "zvenhlib/dtcwt/subband_noise.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <boost/math/special_functions/gamma.hpp>

namespace dtcwt_detail {

namespace {

constexpr int kMinWindows = 16;
constexpr int kMinWindowsToTellCoding = 64;
constexpr double kQuietShare = 0.1;
constexpr double kSmoothShare = 0.25;
// The quietest windows checked against the noise the tenth quantile reads (the 2nd, 3rd,
// 5th, ... 65th lowest), and the confidence of each check.
constexpr std::size_t kQuietestChecked = 64;
constexpr double kCheckConfidence = 0.05;
// The photograph's own grain in chroma stays within this share of its luma's (noise on
// every sample leaves about 0.7; colour noise far more).
constexpr double kOwnGrainChromaToLuma = 0.3;
// Quiet windows below this share of what Gaussian noise leaves them read as a coding's
// dead zone, in full where they are empty.
constexpr double kCodedQuiet = 0.2;
// Half a level of an 8-bit result, in the planes' scale (the chroma's energy per part).
constexpr double kRoundingAmplitude = 0.5 / 256.0;

// The p quantile of the mean of n unit exponentials (the energies |c|^2 of complex
// Gaussian noise over their mean): Gamma(n, 1 / n).
double erlangMeanQuantile(int n, double p) { return boost::math::gamma_p_inv(double(n), p) / double(n); }

// Mean |c|^2 of each side x side window of m, row after row (the windows that fit).
std::vector<float> windowEnergies(const GIMG<float>& m, int side, int* across = nullptr) {
  const int nx = m.width / side, ny = m.height / side;
  if (across) *across = nx;
  std::vector<float> energy(std::size_t(std::max(0, nx)) * std::max(0, ny));
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      double e = 0.0;
      for (int y = j * side; y < (j + 1) * side; ++y) {
        const float* row = m.row(y) + i * side;
        for (int x = 0; x < side; ++x) e += double(row[x]) * row[x];
      }
      energy[std::size_t(j) * nx + i] = float(e / (side * side));
    }
  return energy;
}

// Mean window energies of the chroma and the luma over the quarter of the windows where the
// luma has least ([0]) and over the next quarter ([1]); not valid under 16 windows.
struct SmoothQuarters {
  bool valid = false;
  double luma[2] = {0.0, 0.0}, chroma[2] = {0.0, 0.0};
};

SmoothQuarters smoothQuarters(const GIMG<float>& chroma, const GIMG<float>& luma, int side) {
  SmoothQuarters q;
  const std::vector<float> c = windowEnergies(chroma, side), y = windowEnergies(luma, side);
  if (c.size() < std::size_t(kMinWindows) || y.size() < c.size()) return q;
  std::vector<std::pair<float, float>> windows(c.size());
  for (std::size_t i = 0; i < c.size(); ++i) windows[i] = {y[i], c[i]};
  const std::ptrdiff_t quarter = std::max<std::ptrdiff_t>(1, std::ptrdiff_t(kSmoothShare * double(c.size())));
  std::nth_element(windows.begin(), windows.begin() + (2 * quarter - 1), windows.end());
  std::nth_element(windows.begin(), windows.begin() + (quarter - 1), windows.begin() + 2 * quarter);
  for (int k = 0; k < 2; ++k) {
    for (std::ptrdiff_t i = k * quarter; i < (k + 1) * quarter; ++i) {
      q.luma[k] += windows[std::size_t(i)].first;
      q.chroma[k] += windows[std::size_t(i)].second;
    }
    q.luma[k] /= double(quarter);
    q.chroma[k] /= double(quarter);
  }
  q.valid = true;
  return q;
}

// The noise energy per part that the tenth-lowest window reads (noise2), lowered where the
// quietest windows lie below what noise of that energy lets them: a subband whose signal
// leaves fewer than a tenth of its windows quiet (a textured tile, a small photograph)
// reads its signal as noise at the tenth quantile, while its quietest windows still show
// the noise. The (j + 1)-th lowest of N windows has, at the check's confidence, at least
// a share of (j + 1) * q(j + 1, 5 %) / N of noise-alone windows below it, so the noise
// cannot exceed its energy over that share's quantile of a window's mean energy.
// lowest[0 .. count) are the lowest windows' energies in ascending order.
double checkedByTheQuietest(double noise2, const float* lowest, std::size_t count, std::size_t windows,
                            int samples) {
  for (std::size_t j = 1; j < count && j <= kQuietestChecked; j *= 2) {
    const double share = double(j + 1) * erlangMeanQuantile(int(j + 1), kCheckConfidence) / double(windows);
    noise2 = std::min(noise2, double(lowest[j]) / (2.0 * erlangMeanQuantile(samples, share)));
  }
  return noise2;
}

}  // namespace

int noiseWindowSide(int level, int width, int height) {
  const int shortest = std::min(width, height);
  if (shortest < 32) return 2;
  int side = std::max(4, 16 >> std::max(0, level));
  while (side > 4 && shortest < 8 * side) side /= 2;
  return side;
}

double quietWindowNoise(const GIMG<float>& magnitude, int side) {
  std::vector<float> energy = windowEnergies(magnitude, side);
  if (energy.size() < std::size_t(kMinWindows)) return -1.0;
  const std::size_t k = std::size_t(kQuietShare * double(energy.size()));
  std::nth_element(energy.begin(), energy.begin() + std::ptrdiff_t(k), energy.end());
  // In order only as far as the check reads them.
  const std::size_t ordered = std::min(k, kQuietestChecked + 1);
  std::partial_sort(energy.begin(), energy.begin() + std::ptrdiff_t(ordered), energy.begin() + std::ptrdiff_t(k));
  const double quantile = erlangMeanQuantile(side * side, kQuietShare);
  // Per part of a coefficient: |c|^2 = 2 sigma^2 for noise alone.
  return checkedByTheQuietest(double(energy[k]) / (2.0 * quantile), energy.data(), ordered, energy.size(),
                              side * side);
}

double smoothAreaEnergy(const GIMG<float>& chroma, const GIMG<float>& luma, int side) {
  const SmoothQuarters q = smoothQuarters(chroma, luma, side);
  return q.valid ? q.chroma[0] / 2.0 : -1.0;
}

double lumaUnexplainedShare(const GIMG<float>& chroma, const GIMG<float>& luma, int side) {
  const SmoothQuarters q = smoothQuarters(chroma, luma, side);
  if (!q.valid) return -1.0;
  if (!(q.chroma[0] > 0.0)) return 0.0;
  const double rise = q.luma[1] > q.luma[0] ? std::max(0.0, (q.chroma[1] - q.chroma[0]) / (q.luma[1] - q.luma[0])) : 0.0;
  return std::clamp((q.chroma[0] - rise * q.luma[0]) / q.chroma[0], 0.0, 1.0);
}

double quietOverMedian(const GIMG<float>& magnitude) {
  constexpr int kSide = 4;
  std::vector<float> energy = windowEnergies(magnitude, kSide);
  if (energy.size() < std::size_t(kMinWindowsToTellCoding)) return -1.0;
  const std::size_t median = energy.size() / 2, quiet = std::size_t(kQuietShare * double(energy.size()));
  std::nth_element(energy.begin(), energy.begin() + std::ptrdiff_t(median), energy.end());
  const double m = energy[median];
  if (!(m > 0.0)) return 0.0;
  std::nth_element(energy.begin(), energy.begin() + std::ptrdiff_t(quiet), energy.begin() + std::ptrdiff_t(median));
  const double gaussian = erlangMeanQuantile(kSide * kSide, kQuietShare) / erlangMeanQuantile(kSide * kSide, 0.5);
  return double(energy[quiet]) / m / gaussian;
}

double chromaNoiseShare(const GIMG<float>& chroma, const GIMG<float>& luma, int level, bool asDecoded,
                        bool fineCoding, double noiseCeiling, double* noiseRead) {
  const int side = noiseWindowSide(level, chroma.width, chroma.height);
  const double smooth = smoothAreaEnergy(chroma, luma, side);
  const double lumaNoise = quietWindowNoise(luma, side);
  double noise = quietWindowNoise(chroma, side);
  if (noiseRead) *noiseRead = noise;
  if (!(smooth > 0.0) || noise < 0.0 || lumaNoise < 0.0) return 0.0;
  // Chroma noise above the luma's is colour noise whatever its spectrum (a photograph's own
  // grain lies mostly in its luma: up to half of it in good JPEGs of clean photographs);
  // the ceiling holds only the part under it.
  if (noiseCeiling >= 0.0) noise = std::min(noise, noiseCeiling + std::max(0.0, noise - lumaNoise));
  const double ownGrain = kOwnGrainChromaToLuma * kOwnGrainChromaToLuma * lumaNoise;
  double share = std::clamp((noise - ownGrain) / smooth, 0.0, 1.0);
  if (asDecoded && !fineCoding) {
    const double quiet = quietOverMedian(chroma);
    if (quiet >= 0.0) share = std::max(share, std::clamp((kCodedQuiet - quiet) / kCodedQuiet, 0.0, 1.0));
  }
  if (share * smooth < kRoundingAmplitude * kRoundingAmplitude) return 0.0;
  return share;
}

}  // namespace dtcwt_detail
