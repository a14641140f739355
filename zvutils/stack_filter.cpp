// Five-tap filter across a stack of images (a sequence of frames or planes), in place.
// The images ahead of the one being written are still unfiltered; the two behind it
// have already been overwritten, so their original values come from a ring of three
// copies.
#include <stdexcept>

#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_copy.h"
#include "zvutils/img_filters.h"
#include "zvutils/ipp_status.h"

namespace {

// The per-channel-count primitives.
template <int C> struct StackOps;
// copy and mul write to scratch images and check their status at once; mulI and addI write to the
// caller's image and return the status, so that stackFilter can record it there first.
template <> struct StackOps<1> {
  static void copy(const float* s, int ss, float* d, int ds, IppiSize sz) {
    zv::checkIpp(ippiCopy_32f_C1R(s, ss, d, ds, sz));
  }
  [[nodiscard]] static IppStatus mulI(float w, float* d, int ds, IppiSize sz) {
    return ippiMulC_32f_C1IR(w, d, ds, sz);
  }
  static void mul(const float* s, int ss, float w, float* d, int ds, IppiSize sz) {
    zv::checkIpp(ippiMulC_32f_C1R(s, ss, w, d, ds, sz));
  }
  [[nodiscard]] static IppStatus addI(const float* s, int ss, float* d, int ds, IppiSize sz) {
    return ippiAdd_32f_C1IR(s, ss, d, ds, sz);
  }
};
template <> struct StackOps<3> {
  static void copy(const float* s, int ss, float* d, int ds, IppiSize sz) {
    zv::checkIpp(ippiCopy_32f_C3R(s, ss, d, ds, sz));
  }
  [[nodiscard]] static IppStatus mulI(float w, float* d, int ds, IppiSize sz) {
    // The three-channel primitive takes one factor per channel, so the weight is repeated.
    const float v[3] = {w, w, w};
    return ippiMulC_32f_C3IR(v, d, ds, sz);
  }
  static void mul(const float* s, int ss, float w, float* d, int ds, IppiSize sz) {
    const float v[3] = {w, w, w};
    zv::checkIpp(ippiMulC_32f_C3R(s, ss, v, d, ds, sz));
  }
  [[nodiscard]] static IppStatus addI(const float* s, int ss, float* d, int ds, IppiSize sz) {
    return ippiAdd_32f_C3IR(s, ss, d, ds, sz);
  }
};

// Image i becomes the sum of weights[j] times the original image i - 2 + j. The first two and last
// two images are read but not changed. The entries must be distinct images: one listed twice would
// be read after it had been overwritten.
template <int C, class Image>
int stackFilter(Image* const images[], int count, const float weights[5]) {
  using Ops = StackOps<C>;
  // Comes before the null checks, so a short stack returns 0 even with null arguments.
  if (count <= 4) return 0;  // no image has two neighbours on both sides
  if (!images || !weights) throw std::invalid_argument("filterStack5: no images or weights");
  for (int i = 0; i < count; ++i)
    if (!images[i]) throw std::invalid_argument("filterStack5: missing image");
  // All checks finish before the first write, so a rejected stack is left unchanged.
  const IppiSize sz = images[0]->roiSize();
  for (int i = 1; i < count; ++i)
    if (images[i]->roiWidth != sz.width || images[i]->roiHeight != sz.height)
      throw std::invalid_argument("filterStack5: images of different sizes");

  IMG<float, C> ring0(sz.width, sz.height), ring1(sz.width, sz.height), ring2(sz.width, sz.height);
  IMG<float, C>* ring[3] = {&ring0, &ring1, &ring2};
  IMG<float, C> product(sz.width, sz.height);
  // The loop starts at image 2 and looks back at images 0 and 1, so slots 0 and 1 must be filled
  // beforehand.
  Ops::copy(images[0]->data, images[0]->step, ring0.data, ring0.step, sz);
  Ops::copy(images[1]->data, images[1]->step, ring1.data, ring1.step, sz);

  // Must run upwards, as the images ahead are read in place. Five images give only i = 2; seven
  // give 2 to 4.
  for (int i = 2; i <= count - 3; ++i) {
    // At i = 4 this is slot 1, whose copy of image 1 was last needed at i = 3; slots 2 and 0 still
    // hold images 2 and 3.
    IMG<float, C>& slot = *ring[i % 3];
    Image& cur = *images[i];
    // Must come before the scaling below, because the next two images need these original values.
    Ops::copy(cur.data, cur.step, slot.data, slot.step, sz);
    // The centre term is scaled in place, and the image then serves as the accumulator for the
    // other four.
    zv::checkIpp(cur.status = Ops::mulI(weights[2], cur.data, cur.step, sz));
    const IMG<float, C>* before2 = ring[(i - 2) % 3];
    const IMG<float, C>* before1 = ring[(i - 1) % 3];
    // With weights 0.1 0.2 0.4 0.2 0.1 and a pixel that is 100 in image 2 and 0 elsewhere, image 2
    // becomes 40. Image 3 then gets 0.2 * 100 = 20 from the ring, not 0.2 * 40 = 8.
    const struct {
      const float* data;
      int step;
      float weight;
    } terms[4] = {{before2->data, before2->step, weights[0]},
                  {before1->data, before1->step, weights[1]},
                  {images[i + 1]->data, images[i + 1]->step, weights[3]},
                  {images[i + 2]->data, images[i + 2]->step, weights[4]}};
    for (const auto& term : terms) {
      // The product goes to a separate image because the sources must stay intact: ring copies and
      // later images are used again in following rounds.
      Ops::mul(term.data, term.step, term.weight, product.data, product.step, sz);
      zv::checkIpp(cur.status = Ops::addI(product.data, product.step, cur.data, cur.step, sz));
    }
  }
  return 0;
}

}  // namespace

int filterStack5(IMG<float, 1>* const images[], int count, const float weights[5]) {
  return stackFilter<1>(images, count, weights);
}
int filterStack5(IMG<float, 3>* const images[], int count, const float weights[5]) {
  return stackFilter<3>(images, count, weights);
}
int filterStack5(GIMG<float>* const images[], int count, const float weights[5]) {
  return stackFilter<1>(images, count, weights);
}
int filterStack5(IMG3<float>* const images[], int count, const float weights[5]) {
  return stackFilter<3>(images, count, weights);
}
