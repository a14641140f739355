// The random numbers of FLANN's randomised kd-trees, drawn from one generator per thread.
// FLANN's own helpers draw every node's split dimension from the C library's rand, whose one
// state sits behind a lock: trees built side by side queue on it (four tile matches at once
// took twice as long as with a generator each). This header stands in for FLANN's
// flann/util/random.h (the same include guard, the same functions with the same ranges) and
// must be included before any FLANN header, in every file that includes FLANN (so that the
// program holds one definition of each; block_match.cpp is the only one). A FLANN whose header
// no longer matches fails to compile here (a second definition) instead of drawing from the
// shared generator unseen.
#pragma once

#ifdef FLANN_RANDOM_H
#error "kd_tree_random.h must come before every FLANN header"
#endif
#define FLANN_RANDOM_H

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace flann {

namespace detail {

// The calling thread's generator, seeded once per thread.
inline std::minstd_rand& threadGenerator() {
  thread_local std::minstd_rand generator(std::random_device{}());
  return generator;
}

// A draw in [0, 1).
inline double unitDraw() {
  std::minstd_rand& g = threadGenerator();
  return double(g() - std::minstd_rand::min()) /
         (double(std::minstd_rand::max() - std::minstd_rand::min()) + 1.0);
}

}  // namespace detail

// Seeds the calling thread's generator.
inline void seed_random(unsigned int seed) { detail::threadGenerator().seed(seed); }

// A double in [low, high).
inline double rand_double(double high = 1.0, double low = 0) { return low + (high - low) * detail::unitDraw(); }

// An int in [low, high).
inline int rand_int(int high = RAND_MAX, int low = 0) {
  return low + int(double(high - low) * detail::unitDraw());
}

// The integers 0..n-1 in a random order, one per next(); -1 once all are out.
class UniqueRandom {
public:
  explicit UniqueRandom(int n) { init(n); }

  void init(int n) {
    vals_.resize(std::size_t(std::max(0, n)));
    size_ = int(vals_.size());
    for (int i = 0; i < size_; ++i) vals_[std::size_t(i)] = i;
    std::shuffle(vals_.begin(), vals_.end(), detail::threadGenerator());
    counter_ = 0;
  }

  int next() { return counter_ == size_ ? -1 : vals_[std::size_t(counter_++)]; }

private:
  std::vector<int> vals_;
  int size_ = 0;
  int counter_ = 0;
};

}  // namespace flann
