// Additive Gaussian noise. Numbers come from a PCG32 generator started from the caller's
// 32-bit seed and are shaped by the Box-Muller transform (pairs of normals). Samples are
// visited row by row, so the result depends only on the seed and the ROI size. The seed
// is replaced by the generator's next output, so the following call continues with
// fresh numbers.
#include "platform/ipp/ipp_randgauss.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/ipp/ipp_image_rows.h"

namespace {

class GaussSource {
 public:
  explicit GaussSource(uint32_t seed) {
    // PCG32 initialisation with a fixed stream; the seed is mixed in as state.
    state_ = 0u;
    next();
    state_ += 0x853c49e6748fea9bULL ^ (static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ULL);
    next();
  }
  uint32_t next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + kInc;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  // One standard normal value.
  double normal() {
    if (haveSpare_) {
      haveSpare_ = false;
      return spare_;
    }
    // u1 in (0, 1], u2 in [0, 1): 53-bit uniforms from two outputs each
    const double u1 = (static_cast<double>(bits53()) + 1.0) * 0x1.0p-53;
    const double u2 = static_cast<double>(bits53()) * 0x1.0p-53;
    const double r = std::sqrt(-2.0 * std::log(u1));
    const double a = 2.0 * M_PI * u2;
    spare_ = r * std::sin(a);
    haveSpare_ = true;
    return r * std::cos(a);
  }

 private:
  static constexpr uint64_t kInc = 1442695040888963407ULL;
  uint64_t bits53() { return ((static_cast<uint64_t>(next()) << 32) | next()) >> 11; }
  uint64_t state_;
  double spare_ = 0.0;
  bool haveSpare_ = false;
};

template <typename T>
inline T addNoise(T v, double noise) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v + noise);
  } else {
    const double r = std::floor(static_cast<double>(v) + noise + 0.5);
    const double lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    return static_cast<T>(r < lo ? lo : (r > hi ? hi : r));
  }
}

// channels = samples per pixel, used = noisy samples per pixel (the rest untouched)
template <typename T, int channels, int used>
IppStatus addGauss(T* p, int step, IppiSize roi, double mean, double stdev, unsigned int* pSeed) {
  if (!p || !pSeed) return ippStsNullPtrErr;
  if (IppStatus st = zvipp::checkRoi(roi)) return st;
  if (zvipp::checkStep(step, roi.width, static_cast<int>(sizeof(T)) * channels)) return ippStsStepErr;
  if (!(stdev >= 0.0)) return ippStsBadArgErr;
  GaussSource g(*pSeed);
  for (int y = 0; y < roi.height; ++y) {
    T* row = zvipp::rowAt(p, step, y);
    for (int x = 0; x < roi.width; ++x)
      for (int c = 0; c < used; ++c) row[x * channels + c] = addNoise(row[x * channels + c], mean + stdev * g.normal());
  }
  *pSeed = g.next();
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiAddRandGauss_Direct_32f_C1IR(Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp32f mean,
                                           Ipp32f stdev, unsigned int* pSeed) {
  return addGauss<Ipp32f, 1, 1>(pSrcDst, srcDstStep, roiSize, mean, stdev, pSeed);
}

IppStatus ippiAddRandGauss_Direct_16s_C1IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp16s mean,
                                           Ipp16s stdev, unsigned int* pSeed) {
  return addGauss<Ipp16s, 1, 1>(pSrcDst, srcDstStep, roiSize, mean, stdev, pSeed);
}

IppStatus ippiAddRandGauss_Direct_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp8u mean,
                                           Ipp8u stdev, unsigned int* pSeed) {
  return addGauss<Ipp8u, 4, 3>(pSrcDst, srcDstStep, roiSize, mean, stdev, pSeed);
}

IppStatus ippiAddRandGauss_Direct_16s_AC4IR(Ipp16s* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp16s mean,
                                            Ipp16s stdev, unsigned int* pSeed) {
  return addGauss<Ipp16s, 4, 3>(pSrcDst, srcDstStep, roiSize, mean, stdev, pSeed);
}
