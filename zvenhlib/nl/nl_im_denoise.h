// CNLImDenoise: multi-channel patch-group filter on one matching plane.
// Groups always hold at least four patches and grow to 8, 12 or 16 while all four
// matches of the next step stay within a spread limit (groupRatio times the mean of
// the first three match distances). Each channel is shrunk with its own soft ramp
// (no floor), aggregated with a Hamming window capped at the plain window, into its
// own weight image; the outputs start from zero.
#pragma once

#include <memory>

#include "zvenhlib/nl/nl_base.h"
#include "zvutils/ipp_buffers.h"

class CNLImDenoise : public CNLBase {
public:
  static constexpr int kMaxChannels = 4;
  static constexpr int kMaxEntries = 32;
  static constexpr int kSizeMismatch = 2;
  // TFdoABlock's result for a group size without plans (not examined by the walk).
  static constexpr int kNoPlan = 7;

  struct NLWorkspace {
    int x[kMaxEntries] = {};
    int y[kMaxEntries] = {};
    float d[kMaxEntries] = {};
    zv::nl::FftwBuffer groupBuffer;                       // groupFloats floats
    zv::IppsBuffer<float> weightBuffer;   // groupFloats / 2 + 2 floats
    std::unique_ptr<float[]> window;                      // patch-size aggregation window
  };

  // CNLBase defaults, group exponent 4, exclusion 2. Throws as CNLImDnCn's constructors.
  CNLImDenoise();
  // groupExponent limited to 2..4 (<= 1 gives 2, >= 5 gives 4); exclusion to 0..patch - 1.
  CNLImDenoise(int groupExponent, int exclusion, int patch, int window);
  ~CNLImDenoise() override;

  // Filters `channels` (1..4) planes matched on `match`: 0 done; kRefused for a count
  // outside 1..4, a null plane, parameters that divide by zero (rampFactor <= 1, a
  // noise level <= 0) or an unusable geometry; kSizeMismatch when a plane's region
  // differs from match's. Refusals leave the outputs untouched; an output may be a
  // read plane; when the walk throws every output receives its input first.
  int filter(GIMG<float>* match, int channels, GIMG<float>* const* in, GIMG<float>* const* out);

  // Parameters, written directly by the drivers before filter.
  float thresholdScale[kMaxChannels] = {1.5f, 1.5f, 1.5f, 1.5f};
  float rampFactor = 3.f;
  float noiseSigma[kMaxChannels] = {0.005f, 0.005f, 0.005f, 0.005f};
  float reservedParam = 0.f;  // stored by a driver, not read here
  float groupRatio = 2.f;     // spread limit = groupRatio x mean of the first three distances
  int exclusionX = 2, exclusionY = 2;
  int channelCount = 1;

  int groupExponent = 4;
  int maxGroup = 16;
  int paddedPatchCols = 0;
  int patchRowBytes = 0;
  int patchFloats = 0;
  int groupFloats = 0;

  const GIMG<float>* weightImage(int c) const { return weights[c].get(); }
  const GIMG<float>* hammingWindowImage() const { return hammingWindow.get(); }

protected:
  void* newWorkspace() override;
  int TFdoABlock(void* workspace, int refX, int refY, int winX, int winY, float refEnergy,
                 GIMG<float>& distances) override;
  void freeWorkspace(void* workspace) override;

private:
  void init();

  GIMG<float>* noisy[kMaxChannels] = {};
  GIMG<float>* outputs[kMaxChannels] = {};
  std::unique_ptr<GIMG<float>> weights[kMaxChannels];
  std::unique_ptr<GIMG<float>> hammingWindow;
  // Plans for groups of 4, 8, 12 and 16 patches.
  zv::nl::FftwPlan forward_[4], inverse_[4];
};
