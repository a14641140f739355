// Polyphase split (nearest-neighbour square-pixel resampling), merge and average.
#include "zvenhlib/hu3/polyphase_set.h"

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_resize.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

namespace {

// Split resamples each image into its phases, and merge writes them back to the same positions,
// while average reduces them to one image per channel. All three rely on the index order that
// decompose inverts, and on the factors and channel count stored by allocate, which must therefore
// run first. Rounding up here gives all phases one size, so the later ones may end in samples that
// have no place in the image.
int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// Owns the resampling work buffer, so it is freed even when a resize call throws. Copying is
// disabled because two owners would free it twice.
class ByteBuffer {
public:
  explicit ByteBuffer(int bytes) : p_(bytes > 0 ? ippsMalloc_8u(bytes) : nullptr) {}
  ~ByteBuffer() { ippsFree(p_); }
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  Ipp8u* get() const { return p_; }

private:
  Ipp8u* p_;
};

}  // namespace

void PolyphaseSet::allocate(int channelCount, int width, int height, int phasesX, int phasesY) {
  fx = phasesX;
  fy = phasesY;
  channels = channelCount;
  // Splitting again destroys the previous phase images, so pointers obtained from phase must not
  // be kept across this call.
  phases.clear();
  const int pw = ceilDiv(width, fx), ph = ceilDiv(height, fy);
  const int count = fx * fy * channels;
  phases.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) phases.push_back(std::make_unique<GIMG<float>>(pw, ph));
}

void PolyphaseSet::split(int channelCount, GIMG<float>* const images[], int phasesX, int phasesY) {
  const int w = images[0]->width, h = images[0]->height;
  allocate(channelCount, w, h, phasesX, phasesY);
  const int pw = ceilDiv(w, fx), ph = ceilDiv(h, fy);
  const IppiRect dstRoi{0, 0, pw, ph};
  int bytes = 0;
  // The buffer is sized once for the full image and reused by every phase, whose source region is
  // the same size or smaller.
  zv::checkIpp(ippiResizeGetBufSize({0, 0, w, h}, dstRoi, 1, IPPI_INTER_NN, &bytes));
  ByteBuffer work(bytes);
  if (bytes > 0 && !work.get()) throw ERR_SCRATCH_ALLOC;
  for (int i = 0; i < int(phases.size()); ++i) {
    int px = 0, py = 0, c = 0;
    decompose(i, px, py, c);
    const GIMG<float>& src = *images[c];
    GIMG<float>& dst = *phases[std::size_t(i)];
    // Source region from (px, py); factor 1/f with shift 0.5 picks sample f x of it.
    zv::checkIpp(ippiResizeSqrPixel_32f_C1R(src.buffer, src.fullSize(), src.step, {px, py, w - px, h - py}, dst.data, dst.step,
                                            dstRoi, 1.0 / fx, 1.0 / fy, 0.5, 0.5, IPPI_INTER_NN, work.get()));
  }
}

int PolyphaseSet::merge(int channelCount, GIMG<float>* const images[]) const {
  if (channelCount != channels) return kChannelMismatch;
  if (fx < 2 || fx > 4) return kUnsupportedFactor;
  for (int i = 0; i < int(phases.size()); ++i) {
    int px = 0, py = 0, c = 0;
    decompose(i, px, py, c);
    GIMG<float>& dst = *images[c];
    const GIMG<float>& src = *phases[std::size_t(i)];
    for (int y = 0; py + fy * y < dst.height && y < src.height; ++y) {
      const float* s = src.row(y);
      float* d = dst.bufferRow(py + fy * y) + px;
      // Padding samples are left out here. For width 10 and factor 4 each phase is 3 wide; phase 0
      // writes columns 0, 4 and 8, but phase 3 writes only 3 and 7, as (10 - 3 + 3) / 4 is 2.
      const int n = std::min(src.width, (dst.width - px + fx - 1) / fx);
      for (int x = 0; x < n; ++x) d[std::ptrdiff_t(fx) * x] = s[x];
    }
  }
  return 0;
}

int PolyphaseSet::average(int channelCount, GIMG<float>* const images[]) const {
  if (channelCount != channels) return kChannelMismatch;
  for (int c = 0; c < channels; ++c) {
    GIMG<float>& dst = *images[c];
    const IppiSize size = dst.roiSize();
    // The phases are added in place, so the sum has to start from zero. The size comes from the
    // destination, which must not be larger than a phase.
    zv::checkIpp(ippiSet_32f_C1R(0.0f, dst.data, dst.step, size));
    for (int py = 0; py < fy; ++py)
      for (int px = 0; px < fx; ++px) {
        const GIMG<float>& p = *phase(px, py, c);
        zv::checkIpp(ippiAdd_32f_C1IR(p.data, p.step, dst.data, dst.step, size));
      }
    zv::checkIpp(ippiMulC_32f_C1IR(1.0f / float(fx * fy), dst.data, dst.step, size));
  }
  return 0;
}

int PolyphaseSet::decompose(int index, int& px, int& py, int& channel) const {
  // With 3 channels and fx 2, index 10 gives py 1 and remainder 4, hence px 1 and channel 1; going
  // back, 1 + 3 x (1 + 2 x 1) is 10.
  py = index / fx / channels;
  const int r = index - channels * fx * py;
  px = r / channels;
  channel = r - px * channels;
  return px;
}
