// CNLBase: block walk, integral images and FFT patch distances (see nl_base.h).
#include "zvenhlib/nl/nl_base.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/ipp/ipp_core.h"
#include "platform/ipp/ipp_signal.h"
#include "zvutils/engine_errors.h"
#include "zvutils/threading/parallel.h"
#include "zvutils/ipp_status.h"

namespace {

std::unique_ptr<GIMG<float>> newPlane(int width, int height) {
  return std::make_unique<GIMG<float>>(width, height, zv::ImgAlloc::Plain);
}

std::unique_ptr<GIMG<double>> newIntegral(int width, int height) {
  return std::make_unique<GIMG<double>>(width, height, zv::ImgAlloc::Plain);
}

// The transforms run in place, so one buffer is read both as floats and as complex pairs; a row of
// paddedCols floats is paddedCols / 2 complex bins.
fftwf_complex* asComplex(float* p) { return reinterpret_cast<fftwf_complex*>(p); }

}  // namespace

CNLBase::CNLBase()
    : patchWidth(8), patchHeight(8), stepX(3), stepY(3), windowWidth(32), windowHeight(32) {
  // The size fields are public and can change later; these copies let checkGeometry refuse a patch
  // size the object was not built for.
  plannedPatchWidth_ = patchWidth;
  plannedPatchHeight_ = patchHeight;
  makePlans();
}

// A patch of 1 gives a step of int(0.83) = 0, which checkGeometry refuses until the caller sets
// the steps.
CNLBase::CNLBase(int patch, int window)
    : patchWidth(patch),
      patchHeight(patch),
      stepX(int(patch / 3.0 + 0.5)),
      stepY(int(patch / 3.0 + 0.5)),
      windowWidth(window),
      windowHeight(window) {
  plannedPatchWidth_ = patchWidth;
  plannedPatchHeight_ = patchHeight;
  makePlans();
}

CNLBase::~CNLBase() = default;

// Plans a forward and an inverse transform of exactly the window size. The scratch buffer serves
// the planner only and is freed on return, since each later execution names its own buffer.
void CNLBase::makePlans() {
  if (windowWidth < 1 || windowHeight < 1) throw ERR_FFT_PLAN;
  fftCols = windowWidth;
  fftRows = windowHeight;
  // For 32 columns a row takes 34 floats: a real-to-complex transform yields 32 / 2 + 1 = 17
  // complex bins.
  paddedCols = zv::nl::paddedFloats(fftCols);
  zv::nl::FftwBuffer scratch = zv::nl::allocFftwBuffer(std::size_t(paddedCols) * fftRows);
  if (!scratch) throw ERR_FFT_ALLOC;
  const unsigned flags = zv::nl::plannerFlags();
  zv::nl::FftwPlan forward = zv::nl::planForward(1, fftRows, fftCols, scratch.get(), flags);
  zv::nl::FftwPlan inverse = zv::nl::planInverse(1, fftRows, fftCols, scratch.get(), flags);
  if (!forward || !inverse) throw ERR_FFT_PLAN;
  planForward_ = std::move(forward);
  planInverse_ = std::move(inverse);
}

int CNLBase::resetDefaults() {
  patchWidth = patchHeight = 8;
  stepX = stepY = 3;
  windowWidth = windowHeight = 32;
  for (auto& image : ssi) image.reset();
  ssiWidth = ssiHeight = matchChannels = 0;
  if (fftCols != windowWidth || fftRows != windowHeight) makePlans();
  return 0;
}

int CNLBase::checkGeometry(int width, int height) const {
  if (patchWidth < 1 || patchHeight < 1 || stepX < 1 || stepY < 1) return kRefused;
  if (patchWidth != plannedPatchWidth_ || patchHeight != plannedPatchHeight_) return kRefused;
  if (windowWidth != fftCols || windowHeight != fftRows) return kRefused;
  // A window narrower than patch + step would leave reference patches outside their
  // own window (the margins would be negative).
  if (windowWidth < patchWidth + stepX || windowHeight < patchHeight + stepY) return kRefused;
  // In a smaller plane the clamps to width - windowWidth and height - windowHeight would place
  // windows at negative coordinates.
  if (width < windowWidth || height < windowHeight) return kRefused;
  return 0;
}

void CNLBase::allocSSI(int width, int height, int n) {
  if (n < 1 || n > kMaxMatchChannels) return;
  if (n != matchChannels) {
    // Old images are dropped before new ones are made, so both sets are never held together. If an
    // allocation then throws, matchChannels keeps its old value, and a later call with that count
    // finds the gaps through the null test below.
    for (auto& image : ssi) image.reset();
    for (int i = 0; i < n; ++i) ssi[i] = newIntegral(width, height);
  } else {
    for (int i = 0; i < n; ++i)
      if (!ssi[i] || ssi[i]->width != width || ssi[i]->height != height) {
        ssi[i].reset();
        ssi[i] = newIntegral(width, height);
      }
  }
  ssiWidth = width;
  ssiHeight = height;
  matchChannels = n;
}

// Takes the size from match[0] alone; the other planes must exist and have the same size, which
// proc checks before it calls.
int CNLBase::computeSSI(GIMG<float>* const* match, int n) {
  if (!match || n < 1 || n > kMaxMatchChannels || !match[0]) return kRefused;
  const int width = match[0]->roiWidth, height = match[0]->roiHeight;
  allocSSI(width, height, n);
  // Planes are independent, one task each; within a plane the rows must run in order, because each
  // adds to the one above.
  zv::parallelFor(0, n, [&](int c) {
    GIMG<double>& s = *ssi[c];
    const GIMG<float>& src = *match[c];
    // I(x, y) = sum of squares over [0, x] x [0, y]: a running row sum added to the
    // row above.
    for (int y = 0; y < height; ++y) {
      const float* in = src.row(y);
      double* row = s.row(y);
      const double* above = y > 0 ? s.row(y - 1) : nullptr;
      double rowSum = 0.0;
      for (int x = 0; x < width; ++x) {
        rowSum += double(in[x]) * double(in[x]);
        // Samples 1 2 over 3 4 have squares 1 4 over 9 16 and give 1 5 over 10 30.
        row[x] = above ? above[x] + rowSum : rowSum;
      }
    }
    s.status = 0;
  });
  return 0;
}

// Takes four corners of the integral image, so the cost does not depend on the patch size. Corners
// are inclusive, hence the subtracted ones lie at x0 - 1 and y0 - 1 and drop out at the plane's
// edge. With the integral 1 5 over 10 30, a 1 x 1 patch at (1, 1) gives 30 - 10 - 5 + 1 = 16. The
// integral images must be current and the patch must lie inside the plane.
double CNLBase::boxSum(int c, int x0, int y0) const {
  const GIMG<double>& s = *ssi[c];
  const int x1 = x0 + patchWidth - 1, y1 = y0 + patchHeight - 1;
  const double* bottom = s.row(y1);
  double sum = bottom[x1];
  if (x0 > 0) sum -= bottom[x0 - 1];
  if (y0 > 0) {
    const double* top = s.row(y0 - 1);
    sum -= top[x1];
    if (x0 > 0) sum += top[x0 - 1];
  }
  return sum;
}

CNLBase::SlotScratch::SlotScratch(const CNLBase& base, int n) {
  distances = newPlane(base.windowWidth, base.windowHeight);
  const std::size_t floats = std::size_t(base.paddedCols) * base.fftRows;
  for (int c = 0; c < n; ++c) {
    energy[c] = newPlane(base.windowWidth, base.windowHeight);
    windowSpectrum[c] = zv::nl::allocFftwBuffer(floats);
    patchSpectrum[c] = zv::nl::allocFftwBuffer(floats);
    if (!windowSpectrum[c] || !patchSpectrum[c]) throw ERR_NLM_BLOCK;
    // The plans were made on fftwf_malloc buffers; new-array execution needs the same
    // alignment.
    if (!zv::nl::fftwAligned(windowSpectrum[c].get()) || !zv::nl::fftwAligned(patchSpectrum[c].get()))
      throw ERR_NLM_BLOCK;
  }
}

// Done once per window, then shared by the four reference patches that walkSlot measures against
// it.
void CNLBase::prepareWindow(GIMG<float>* const* match, int n, int winX, int winY,
                            SlotScratch& s) const {
  const int lastU = windowWidth - patchWidth, lastV = windowHeight - patchHeight;
  for (int c = 0; c < n; ++c) {
    GIMG<float>& energy = *s.energy[c];
    // Positions where a patch would overrun the window keep energy 0, so blockDistance leaves just
    // the reference energy there.
    zv::checkIpp(energy.status = ippiSet_32f_C1R(0.f, energy.data, energy.step, {windowWidth, windowHeight}));
    for (int v = 0; v <= lastV; ++v) {
      float* row = energy.row(v);
      for (int u = 0; u <= lastU; ++u) row[u] = float(boxSum(c, winX + u, winY + v));
    }
    float* spectrum = s.windowSpectrum[c].get();
    const GIMG<float>& src = *match[c];
    zv::checkIpp(ippiCopy_32f_C1R(src.row(winY) + winX, src.step, spectrum, paddedCols * int(sizeof(float)),
                                  {windowWidth, windowHeight}));
    fftwf_execute_dft_r2c(planForward_.get(), spectrum, asComplex(spectrum));
  }
}

float CNLBase::blockDistance(GIMG<float>* const* match, int n, int refX, int refY,
                             SlotScratch& s) const {
  GIMG<float>& dist = *s.distances;
  zv::checkIpp(dist.status = ippiSet_32f_C1R(0.f, dist.data, dist.step, {windowWidth, windowHeight}));
  const int lastU = windowWidth - patchWidth, lastV = windowHeight - patchHeight;
  const int bins = fftRows * paddedCols / 2;
  // FFTW's inverse is unnormalised, so the division by the sample count is folded into the factor
  // -2 of the cross term: -2 / 1024 for a 32 x 32 window.
  const float scale = -2.f / float(windowWidth * windowHeight);
  float refEnergy = 0.f;
  for (int c = 0; c < n; ++c) {
    const float e = float(boxSum(c, refX, refY));
    refEnergy += e;
    float* b = s.patchSpectrum[c].get();
    // The buffer still holds the previous patch's inverse transform; all samples outside the
    // turned patch must be zero.
    zv::checkIpp(ippsZero_32f(b, bins * 2));
    // The patch turned by 180 degrees: the circular convolution with the window then
    // holds the correlation at every candidate position, read from (patch - 1) on.
    const GIMG<float>& src = *match[c];
    for (int r = 0; r < patchHeight; ++r) {
      const float* in = src.row(refY + patchHeight - 1 - r) + refX;
      float* out = b + std::size_t(r) * paddedCols;
      for (int j = 0; j < patchWidth; ++j) out[j] = in[patchWidth - 1 - j];
    }
    fftwf_execute_dft_r2c(planForward_.get(), b, asComplex(b));
    // The product goes into the patch buffer because the inverse transform overwrites its input,
    // while the window spectrum is needed again for the next patch.
    zv::checkIpp(ippsMul_32fc_I(reinterpret_cast<const Ipp32fc*>(s.windowSpectrum[c].get()),
                                reinterpret_cast<Ipp32fc*>(b), bins));
    fftwf_execute_dft_c2r(planInverse_.get(), asComplex(b), b);

    const GIMG<float>& energy = *s.energy[c];
    for (int v = 0; v < windowHeight; ++v) {
      float* d = dist.row(v);
      const float* en = energy.row(v);
      if (v <= lastV) {
        // With an 8-wide patch in a 32-wide window the columns read are 7 to 31. None of them
        // wraps around in the circular convolution, so the FFT needs no size beyond the window's.
        const float* corr = b + std::size_t(patchHeight - 1 + v) * paddedCols + (patchWidth - 1);
        // The terms come from separate float roundings, so an exact match gives a value near 0
        // that may be slightly negative.
        for (int u = 0; u <= lastU; ++u) d[u] += e + en[u] + scale * corr[u];
        for (int u = lastU + 1; u < windowWidth; ++u) d[u] += e + en[u];
      } else {
        for (int u = 0; u < windowWidth; ++u) d[u] += e + en[u];
      }
    }
  }
  return refEnergy;
}

namespace {

// Holds a slot's workspace; the normal path releases it explicitly (the release may
// throw), an unwinding path releases it quietly and records what it found.
class WorkspaceHolder {
public:
  WorkspaceHolder(void* ws, std::function<void(void*)> release) : ws_(ws), release_(std::move(release)) {}
  ~WorkspaceHolder() {
    if (!ws_) return;
    try {
      release_(ws_);
    } catch (int code) {
      zv::recordEngineError(code);
    } catch (...) {
    }
  }
  void* get() const { return ws_; }
  void release() {
    void* ws = ws_;
    // Cleared before the call, so that a release that throws is not repeated by the destructor.
    ws_ = nullptr;
    release_(ws);
  }

private:
  void* ws_;
  std::function<void(void*)> release_;
};

}  // namespace

void CNLBase::walkSlot(int slot, int bandsPerSlot, GIMG<float>* const* match, int n,
                       zv::ExceptionCarrier& carrier) {
  const int width = match[0]->roiWidth, height = match[0]->roiHeight;
  // Centres the window on a pair of patches one step apart: (32 - 8 - 3) / 2 = 10 samples on the
  // left, 11 on the right.
  const int marginX = (windowWidth - patchWidth - stepX) / 2;
  const int rowLimit = height - stepY + 1;
  const int band = 2 * stepY;
  if (slot * bandsPerSlot * band >= rowLimit) return;  // an empty chunk needs no scratch

  SlotScratch scratch(*this, n);
  WorkspaceHolder ws(newWorkspace(), [this](void* w) { freeWorkspace(w); });
  for (int b = slot * bandsPerSlot; b < (slot + 1) * bandsPerSlot; ++b) {
    const int y = b * band;
    // A failure in another chunk is noticed here, between bands, not inside one.
    if (y >= rowLimit || carrier.failed()) break;
    const int winY = windowTop(b, height);
    // Windows advance by one step but each serves two reference columns, so inner columns are
    // filtered twice, against different windows: with step 3, x = 0 takes columns 0 and 3, x = 3
    // takes 3 and 6. Rows do not repeat this way, as a band is two steps high.
    for (int x = 0; x < width - 2 * stepX + 1; x += stepX) {
      const int winX = std::min(width - windowWidth, std::max(0, x - marginX));
      prepareWindow(match, n, winX, winY, scratch);
      for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 2; ++l) {
          // Clamping keeps the last patches inside the plane and can make both k land on one row:
          // for height 100, patch 8 and step 3, the band at y = 96 uses row 92 twice.
          const int refY = std::min(height - patchHeight, y + k * stepY);
          const int refX = std::min(width - patchWidth, x + l * stepX);
          const float e = blockDistance(match, n, refX, refY, scratch);
          TFdoABlock(ws.get(), refX, refY, winX, winY, e, *scratch.distances);
        }
    }
  }
  // Released here rather than in the destructor so that an error from freeWorkspace reaches the
  // carrier.
  ws.release();
}

int CNLBase::windowTop(int b, int height) const {
  const int marginY = (windowHeight - patchHeight - stepY) / 2;
  // With the default geometry and height 100 the margin is 10: band 0 starts at 0, band 2 at 12 -
  // 10 = 2, and band 16 is held at 68 instead of 86.
  return std::min(height - windowHeight, std::max(0, b * 2 * stepY - marginY));
}

// Tries the largest count first. For height 100 with the default geometry there are 17 bands;
// counts 8 to 4 overlap, and 3 chunks of 6 bands pass, as chunk 0 ends at row 52 and chunk 2
// starts at 62. The guarantee holds only while TFdoABlock writes inside its window.
int CNLBase::chunkCount(int height) const {
  const int rowLimit = height - stepY + 1;
  const int band = 2 * stepY;
  const int bands = (rowLimit + band - 1) / band;
  for (int chunks = std::min(kMaxChunks, bands); chunks > 2; --chunks) {
    const int perChunk = (bands + chunks - 1) / chunks;
    // Rows chunk c writes: from its first band's window to its last band's window end.
    auto firstRow = [&](int c) { return windowTop(c * perChunk, height); };
    auto endRow = [&](int c) { return windowTop(std::min(bands, (c + 1) * perChunk) - 1, height) + windowHeight; };
    bool apart = true;
    // Comparing c with c + 2 is enough because windowTop never decreases with b. Rounding perChunk
    // up can leave trailing chunks without bands; these are skipped.
    for (int c = 0; c + 2 < chunks && c * perChunk < bands; ++c)
      if ((c + 2) * perChunk < bands && endRow(c) > firstRow(c + 2)) apart = false;
    if (apart) return chunks;
  }
  return std::max(1, std::min(2, bands));
}

int CNLBase::proc(GIMG<float>* const* match, int n) {
  if (!match || n < 1 || n > kMaxMatchChannels) return kRefused;
  for (int c = 0; c < n; ++c)
    if (!match[c]) return kRefused;
  const int width = match[0]->roiWidth, height = match[0]->roiHeight;
  for (int c = 1; c < n; ++c)
    if (match[c]->roiWidth != width || match[c]->roiHeight != height) return kRefused;
  if (checkGeometry(width, height) != 0) return kRefused;

  // The result can be ignored: everything computeSSI refuses has been ruled out above.
  computeSSI(match, n);

  // The bands are split into chunks by the plane's geometry alone, never by the thread
  // count: chunk t takes the contiguous bands t * J .. t * J + J - 1. Even chunks run
  // first, then odd ones; chunks of one parity write disjoint rows, so every output
  // sample receives its additions in one order whatever the threads, and no lock is
  // needed around them.
  const int rowLimit = height - stepY + 1;
  const int band = 2 * stepY;
  const int bands = (rowLimit + band - 1) / band;
  const int chunks = chunkCount(height);
  const int bandsPerChunk = (bands + chunks - 1) / chunks;

  zv::ExceptionCarrier carrier;
  // The parallel loop ends with a barrier, so no odd chunk starts before every even one is done.
  for (int parity = 0; parity < 2 && !carrier.failed(); ++parity) {
    const int count = (chunks - parity + 1) / 2;
    // A single chunk leaves no odd ones; the clamp below also needs an upper bound of at least 1.
    if (count <= 0) continue;
    const int threads = std::clamp(omp_get_max_threads(), 1, count);
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    // An exception must not leave an OpenMP region, so the carrier catches it here and rethrows
    // after the loops.
    for (int i = 0; i < count; ++i)
      carrier.run([&] { walkSlot(parity + 2 * i, bandsPerChunk, match, n, carrier); });
  }
  carrier.rethrow();
  return 0;
}
