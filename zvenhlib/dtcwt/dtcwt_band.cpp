// Band images of the dual-tree wavelet transform and their periodic margins.
#include "zvenhlib/dtcwt/dtcwt_band.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/ipp/ipp_core.h"
#include "zvutils/engine_errors.h"
#include "zvutils/ipp_status.h"

namespace {

inline float* rowAt(float* origin, int step, int y) {
  return reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(origin) +
                                  static_cast<std::ptrdiff_t>(y) * step);
}

}  // namespace

void extendPeriodicH(float* origin, int step, int width, int height, int left, int right) {
  for (int y = 0; y < height; ++y) {
    float* row = rowAt(origin, step, y);
    for (int k = 1; k <= left; ++k) row[-k] = row[width - k];
    // Forward copy: a margin wider than the row keeps repeating it.
    for (int k = 0; k < right; ++k) row[width + k] = row[k];
  }
}

void extendPeriodicV(float* origin, int step, int width, int height, int left, int right,
                     int top, int bottom) {
  const std::size_t bytes = static_cast<std::size_t>(left + width + right) * sizeof(float);
  for (int k = 1; k <= top; ++k)
    std::memcpy(rowAt(origin, step, -k) - left, rowAt(origin, step, height - k) - left, bytes);
  for (int k = 0; k < bottom; ++k)
    std::memcpy(rowAt(origin, step, height + k) - left, rowAt(origin, step, k) - left, bytes);
}

void extendPeriodic(float* origin, int step, int width, int height, int left, int top,
                    int right, int bottom) {
  if (width <= 0 || height <= 0) return;
  extendPeriodicH(origin, step, width, height, left, right);
  extendPeriodicV(origin, step, width, height, left, right, top, bottom);
}

DtcwtBand::DtcwtBand(const ImgSize& size, int kind, int border)
    : kind_(kind), size_(size), border_(border) {
  if ((size.width & 1) != 0 || (size.height & 1) != 0) throw ERR_BAND_ODD_SIZE;
  areaWidth_ = kind == 0 ? size.width : (size.width + 1) / 2;
  areaHeight_ = kind == 0 ? size.height : (size.height + 1) / 2;
  const int fullW = areaWidth_ + 2 * border + 1;
  const int fullH = areaHeight_ + 2 * border + 1;
  try {
    image_.reset(new GIMG<float>(fullW, fullH));
  } catch (const std::bad_alloc&) {
    throw ERR_BAND_ALLOC;
  }
  // Margins are scratch, but start them from zeros so that no pass ever reads
  // uninitialised memory.
  for (int y = 0; y < fullH; ++y)
    std::memset(rowAt(image_->buffer, image_->step, y), 0,
                static_cast<std::size_t>(fullW) * sizeof(float));
  restoreRoi();
}

DtcwtBand::~DtcwtBand() = default;

float* DtcwtBand::origin() const { return image_ ? image_->data : nullptr; }

int DtcwtBand::step() const { return image_ ? image_->step : 0; }

void DtcwtBand::restoreRoi() {
  if (!image_) return;
  image_->resetROI();
  image_->setROI(border_, border_);
  image_->roiWidth = areaWidth_;
  image_->roiHeight = areaHeight_;
}

void DtcwtBand::release() { image_.reset(); }

void DtcwtBand::extendEdges() {
  if (!image_) return;
  extendPeriodic(origin(), step(), areaWidth_, areaHeight_, border_, border_, border_, border_);
}

int DtcwtBand::copyOut(float* data, int dataStep, const ImgSize& size) const {
  if (!image_) return 0;
  const IppiSize roi{std::min(size.width, areaWidth_), std::min(size.height, areaHeight_)};
  if (roi.width > 0 && roi.height > 0) zv::checkIpp(ippiCopy_32f_C1R(origin(), step(), data, dataStep, roi));
  return 0;
}

int DtcwtBand::loadRegion(const GIMG<float>& src) {
  if (!image_) return 0;
  zv::checkIpp(ippiCopy_32f_C1R(src.data, src.step, origin(), step(), IppiSize{areaWidth_, areaHeight_}));
  extendEdges();
  return 0;
}

bool DtcwtBand::sameGeometry(const DtcwtBand& other) const {
  return border_ == other.border_ && areaWidth_ == other.areaWidth_ &&
         areaHeight_ == other.areaHeight_;
}

bool DtcwtBand::transposeTo(DtcwtBand& dst) {
  if (!image_ || !dst.image_) return false;
  if (dst.areaWidth_ != areaHeight_ || dst.areaHeight_ != areaWidth_ || dst.border_ != border_)
    return false;
  image_->resetROI();
  dst.image_->resetROI();
  const IppStatus st =
      ippiTranspose_32f_C1R(image_->data, image_->step, dst.image_->data, dst.image_->step,
                            IppiSize{image_->width, image_->height});
  if (st < 0) return false;
  restoreRoi();
  dst.restoreRoi();
  return true;
}

bool DtcwtBand::accumulate(const DtcwtBand& other) {
  if (!image_ || !other.image_ || !sameGeometry(other)) return false;
  // Over the whole padded images, from the first sample of each buffer.
  zv::checkIpp(image_->status = ippiAdd_32f_C1IR(other.image_->buffer, other.image_->step, image_->buffer,
                                                 image_->step, IppiSize{image_->width, image_->height}));
  return true;
}
