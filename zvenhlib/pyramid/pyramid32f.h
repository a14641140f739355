// Gaussian or Laplacian pyramid of one float plane with 1 to 7 reductions, built
// with the 5x5 Gaussian pyramid steps. Level 0 holds the input padded (last
// column and row repeated) to a multiple of 2^levels, so every halving is exact.
#pragma once

#include <memory>

#include "platform/ipp/ippdefs.h"
#include "zvutils/img.h"
#include "zvutils/ipp_buffers.h"

class Pyramid32f {
public:
  static constexpr int kMaxLevels = 7;

  Pyramid32f();
  ~Pyramid32f();
  Pyramid32f(const Pyramid32f&) = delete;
  Pyramid32f& operator=(const Pyramid32f&) = delete;

  // Frees the work buffers and every level.
  void release();
  // Releases everything, then makes the work buffers for width and levels 0..levels() of
  // (width >> k) x (height >> k), unfilled. Returns 1; throws ERR_SCRATCH_ALLOC (buffers)
  // or ERR_IMAGE_ALLOC (levels) with everything released. build calls it when the
  // storage has to change.
  int prepare(int width, int height);
  void allocate(int width, int height) { prepare(width, height); }

  // 0, or 4 when levels is not 1..7 or src is empty (the pyramid is left as it was). In Laplacian
  // mode level k < levels holds G_k - Expand(G_k+1) and the last level G_levels.
  int build(const GIMG<float>& src, int levels, bool laplacian);
  int build(const GIMG<float>* src, int levels, bool laplacian) {
    return build(*src, levels, laplacian);
  }

  // On a Gaussian pyramid: dst = G_k - Expand(G_k+1), and level k is left holding
  // Expand(G_k+1). 4 in Laplacian mode, for an empty pyramid or k outside
  // 0..levels-1; 2 when dst's full size differs from level k's.
  int bandAt(int k, GIMG<float>& dst);
  int laplacianBand(int index, GIMG<float>* dst) { return bandAt(index, *dst); }

  // Laplacian mode: rebuilds level 0 from the bands. Then copies the top-left part
  // of level 0 that fits into dst's region. 0, or 4 for an empty pyramid.
  int collapse(GIMG<float>& dst);
  int collapse(GIMG<float>* dst) { return collapse(*dst); }

  bool laplacian() const { return laplacian_; }
  int levels() const { return levels_; }
  GIMG<float>* level(int k) const { return k >= 0 && k <= kMaxLevels ? level_[k].get() : nullptr; }

private:
  // dst (twice src's size) = Gaussian expansion of src.
  void expand(const GIMG<float>& src, GIMG<float>& dst);

  bool laplacian_ = false;
  int levels_ = 0;
  std::unique_ptr<GIMG<float>> level_[kMaxLevels + 1];
  std::unique_ptr<Ipp8u, zv::IppsFreeDeleter> downBuffer_;
  std::unique_ptr<Ipp8u, zv::IppsFreeDeleter> upBuffer_;
};

using PyramidLap32f = Pyramid32f;
