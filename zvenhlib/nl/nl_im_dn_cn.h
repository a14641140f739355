// CNLImDnCn: collaborative filtering of patch groups in the 2-D/3-D Fourier domain.
// For every reference patch of the CNLBase walk it picks the closest patches of the
// search window greedily (a square around each pick is excluded), rounds the group to
// 1, 2, 4, 8, 12 or 16 patches, derives one shrink weight per frequency (a soft ramp
// above a threshold from a local noise level, or Wiener weights when a first-pass
// estimate is given), applies them to the same group in up to twelve channels, and
// adds the filtered patches, windowed by a 2-D Hamming window, into the outputs and
// one shared weight sum.
//
// The two extra planes are named by role. `noisyRef` is the noisy plane whose patches
// set the noise estimate (and the shrinkage when there is no first pass); `firstPass`
// is an optional, already filtered plane that switches to Wiener weights and halves
// the matching threshold of the next setParams. (Older callers call these the
// guide/pilot or pilot/guide depending on their revision; the positions agree.)
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "zvenhlib/nl/nl_base.h"
#include "zvutils/ipp_buffers.h"

class CNLImDnCn : public CNLBase {
public:
  static constexpr int kMaxChannels = 12;
  static constexpr int kMaxEntries = 32;
  static constexpr std::uint32_t kGuardWord = 0x6dff007au;
  // Result of filter for planes of different region sizes.
  static constexpr int kSizeMismatch = 2;

  // One per walk slot: the group entries and the two buffers of a group transform.
  struct NLWorkspace {
    int x[kMaxEntries] = {};
    int y[kMaxEntries] = {};
    float d[kMaxEntries] = {};
    zv::nl::FftwBuffer groupBuffer;  // groupFloats floats
    // groupFloats / 2 + 3 floats from the primitive allocator; guard word at guardIndex()
    zv::IppsBuffer<float> weightBuffer;
    std::unique_ptr<float[]> window; // patch-size aggregation window
    int size = 0;                    // groupFloats at creation
    int guardIndex() const { return size / 2 + 2; }
  };

  // Group limit 12, exclusion 1, CNLBase defaults. The constructors make every plan;
  // they throw ERR_FFT_ALLOC when the planning buffer cannot be had and ERR_FFT_PLAN
  // when a plan cannot be made (also for patches below 2 samples).
  CNLImDnCn();
  // maxGroup is limited to 2..17 and exclusion to 0..patch - 1 (so that an excluded
  // square stays inside the distance map).
  CNLImDnCn(int maxGroup, int exclusion, int patch, int window);
  ~CNLImDnCn() override;

  // Stores the parameters and derives the matching threshold (halved terms when the
  // previous filter call had a first pass) and, for gaussSigma > 0.09, the spectral
  // weights of spatially correlated noise. 0, or kRefused (nothing changed) for a set
  // that would divide by zero or flip the ramp: rampFactor <= 1, noiseSigma <= 0,
  // weightFloor outside 0..1, or a value that is not finite.
  int setParams(float weightFloor, float thresholdScale, float rampFactor, float noiseSigma,
                float distanceScale, float distanceOffset, float estimateScale, int exclusion,
                float gaussSigma);

  // Filters `channels` planes: 0 done; kRefused for a count outside its range, a null
  // plane or an unusable geometry; kSizeMismatch when a plane's region differs from
  // match[0]'s. Refusals leave the outputs untouched. An output may be one of the read
  // planes: such planes are read from a private copy. When the walk throws, every
  // output receives its input before the code is rethrown.
  int filter(int matchCount, GIMG<float>* const* match, GIMG<float>* noisyRef,
             GIMG<float>* firstPass, int channels, GIMG<float>* const* in,
             GIMG<float>* const* out);

  // Patches used for j accepted group entries (1..17): the largest of 1, 2, 4, 8, 12, 16
  // not above j (0 gives 1).
  static int groupSize(int accepted);
  static const float kGroupWeight[18];

  // Shrink weight of a spectral magnitude without a first pass: floor up to
  // threshold + floor x (ramp - 1) x threshold, then a ramp reaching 1 at
  // ramp x threshold. invWidth = 1 / ((ramp - 1) x threshold).
  static float rampWeight(float magnitude, float threshold, float invWidth, float floor) {
    return std::clamp((magnitude - threshold) * invWidth, floor, 1.f);
  }
  // Wiener weight with a first pass: P / (P + threshold^2), P = magnitude^2, not below floor.
  static float wienerWeight(float magnitude, float threshold2, float floor) {
    const float p = magnitude * magnitude;
    return std::max(p / (p + threshold2), floor);
  }

  // Parameters.
  float thresholdScale = 1.25f;   // factor of the shrink threshold
  float rampFactor = 3.f;         // full weight at rampFactor x threshold
  float noiseSigma = 0.005f;      // upper bound of the local noise level
  float estimateScale = 1.f;      // factor of the local noise estimate
  float weightFloor = 0.125f;     // smallest shrink weight
  float distanceScale = 0.01f;    // q of the matching threshold
  float distanceOffset = 0.f;     // d of the matching threshold
  float gaussSigma = 0.f;         // spectral weights for gaussSigma > 0.09
  int exclusionX = 1, exclusionY = 1;
  float distanceThreshold = 0.f;  // largest distance admitted into a group

  int maxGroup = 12;
  int channelCount = 1;
  int paddedPatchCols = 0;   // floats per row of a patch in a group buffer
  int patchRowBytes = 0;
  int patchFloats = 0;       // one patch's slot in a group buffer
  int groupFloats = 0;       // maxGroup patches

  const GIMG<float>* weightSumImage() const { return weightSum.get(); }
  const GIMG<float>* hammingWindowImage() const { return hammingWindow.get(); }
  // patchFloats / 2 spectral weights, or null when the noise is taken as white.
  const float* spectralWeights() const { return colourWeights.get(); }

protected:
  void* newWorkspace() override;
  int TFdoABlock(void* workspace, int refX, int refY, int winX, int winY, float refEnergy,
                 GIMG<float>& distances) override;
  // Releases both buffers and the workspace; throws ERR_GUARD_WORD afterwards when the
  // guard word behind the weights was overwritten.
  void freeWorkspace(void* workspace) override;

private:
  void init();
  void computeThreshold();

  GIMG<float>* noisy[kMaxChannels] = {};
  GIMG<float>* outputs[kMaxChannels] = {};
  GIMG<float>* noisyRef = nullptr;
  GIMG<float>* firstPass = nullptr;
  // The previous filter call had a first pass: the next setParams halves the threshold.
  bool hadFirstPass_ = false;

  std::unique_ptr<GIMG<float>> weightSum;
  std::unique_ptr<GIMG<float>> hammingWindow;
  std::unique_ptr<float[]> colourWeights;

  // Plans for depths 1 (2-D), 2, 4, 8, 12, 16 and the tables by accepted count.
  zv::nl::FftwPlan forward_[6], inverse_[6];
  fftwf_plan forwardByCount_[18] = {};
  fftwf_plan inverseByCount_[18] = {};
};
