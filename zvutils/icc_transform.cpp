// The Little CMS layer: one transform per call, run row by row from the threads of an
// OpenMP loop; each thread converts through its own scratch rows, allocated once per
// call.
#include "zvutils/icc_transform.h"

#include <lcms2.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/ipp/ipp_memory.h"
#include "zvutils/engine_errors.h"

namespace zv {

namespace {

// Both branches return a profile handle that has to be closed, so the destructor treats a built-in
// sRGB side just like one opened from memory.
cmsHPROFILE openProfile(const void* bytes, int size) {
  if (bytes && size > 0) return cmsOpenProfileFromMem(bytes, cmsUInt32Number(size));
  return cmsCreate_sRGBProfile();
}

// One scratch block cut into per-thread rows.
class ThreadRows {
public:
  // Each row is rounded up to a multiple of 64 bytes, which keeps the rows of different threads at
  // least 64 bytes apart. A content of 300 bytes gives rows of 320, and 8 threads then take 2560.
  ThreadRows(std::int64_t rowBytes, int threads) : rowBytes_((rowBytes + 63) / 64 * 64) {
    const std::int64_t total = rowBytes_ * std::max(1, threads);
    // ippsMalloc_8u takes its length as an int, so a larger total has to be refused before the
    // cast narrows it.
    if (total > INT32_MAX) throw ERR_IMAGE_ALLOC;
    block_ = ippsMalloc_8u(int(total));
    if (!block_) throw ERR_IMAGE_ALLOC;
  }
  ~ThreadRows() { ippsFree(block_); }
  ThreadRows(const ThreadRows&) = delete;
  ThreadRows& operator=(const ThreadRows&) = delete;
  // The index is not checked: it must be below the thread count given to the constructor.
  unsigned char* row(int thread) const { return block_ + rowBytes_ * thread; }

private:
  std::int64_t rowBytes_;
  unsigned char* block_ = nullptr;
};

template <class T>
T* rowAt(void* rows, int rowBytes, int y) {
  // The offset is computed in ptrdiff_t because row 70000 at 40000 bytes per row lies 2.8e9 bytes
  // in, beyond a 32-bit int.
  return reinterpret_cast<T*>(static_cast<unsigned char*>(rows) + std::ptrdiff_t(y) * rowBytes);
}

// Host 16-bit range into the transform's range and back.
inline std::uint16_t hostToIcc16(std::uint16_t v) {
  // The clamp comes before the doubling because 32768 * 2 would wrap to 0 in 16 bits; 16384
  // becomes 32768.
  return std::uint16_t(std::min<unsigned>(v, 32767u) * 2u);
}

}  // namespace

// Each early return leaves the later handles null, which valid() reports through the transform and
// the destructor checks one by one.
IccTransform::IccTransform(const void* srcProfile, int srcSize, const void* dstProfile, int dstSize,
                           Samples samples) noexcept {
  srcProfile_ = openProfile(srcProfile, srcSize);
  if (!srcProfile_) return;
  dstProfile_ = openProfile(dstProfile, dstSize);
  if (!dstProfile_) return;
  // Input and output share one format, so a converted row takes exactly as many bytes as its
  // source.
  const cmsUInt32Number format = samples == Samples::Rgb8 ? TYPE_RGB_8 : TYPE_RGB_16;
  transform_ = cmsCreateTransform(srcProfile_, format, dstProfile_, format,
                                  kIccIntentRelativeColorimetric, kIccNoCacheFlag);
}

IccTransform::~IccTransform() {
  if (transform_) cmsDeleteTransform(transform_);
  if (dstProfile_) cmsCloseProfile(dstProfile_);
  if (srcProfile_) cmsCloseProfile(srcProfile_);
}

void IccTransform::run(const void* in, void* out, int pixels) const noexcept {
  cmsDoTransform(transform_, in, out, cmsUInt32Number(pixels));
}

bool IccTransform::nothingToDo(const void* srcProfile, int srcSize, const void* dstProfile,
                               int dstSize) noexcept {
  return (!srcProfile && !dstProfile) || (srcSize <= 0 && dstSize <= 0);
}

}  // namespace zv

int iccConvert(const void* srcProfile, int srcSize, const void* dstProfile, int dstSize, void* rows,
               bool eightBit, int rowBytes, int width, int height) {
  using zv::IccTransform;
  if (IccTransform::nothingToDo(srcProfile, srcSize, dstProfile, dstSize)) return 1;
  if (!rows || width <= 0 || height <= 0) return 1;
  const int sampleBytes = eightBit ? 1 : 2;
  const std::int64_t content = std::int64_t(width) * 3 * sampleBytes;
  // This refuses negative strides too, since the content is positive here. At 16 bits, 100 pixels
  // need 600 bytes.
  if (rowBytes < content) return 0;

  const IccTransform transform(srcProfile, srcSize, dstProfile, dstSize,
                               eightBit ? IccTransform::Samples::Rgb8 : IccTransform::Samples::Rgb16);
  // Both sample sizes report a transform that cannot be built; the rows stay as they are.
  if (!transform.valid()) return 0;

  // Allocated before the parallel loops because an exception must not leave an OpenMP region; the
  // maximum thread count covers the thread numbers that index the rows.
  const zv::ThreadRows scratch(content, omp_get_max_threads());
  if (eightBit) {
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y) {
      unsigned char* row = zv::rowAt<unsigned char>(rows, rowBytes, y);
      unsigned char* out = scratch.row(omp_get_thread_num());
      transform.run(row, out, width);
      // Only the pixel content is copied back, so padding between the content and the stride keeps
      // its bytes.
      std::memcpy(row, out, std::size_t(content));
    }
  } else {
#pragma omp parallel for schedule(static)
    for (int y = 0; y < height; ++y) {
      std::uint16_t* row = zv::rowAt<std::uint16_t>(rows, rowBytes, y);
      auto* out = reinterpret_cast<std::uint16_t*>(scratch.row(omp_get_thread_num()));
      // Cannot overflow: the stride check has already shown that six bytes per pixel fit in an
      // int.
      const int samples = width * 3;
      // The host row itself holds the doubled input until the last loop overwrites it with the
      // halved result.
      for (int i = 0; i < samples; ++i) row[i] = zv::hostToIcc16(row[i]);
      transform.run(row, out, width);
      for (int i = 0; i < samples; ++i) row[i] = std::uint16_t(out[i] >> 1);
    }
  }
  return 1;
}

int iccConvertQImage(const void* srcProfile, int srcSize, const void* dstProfile, int dstSize,
                     unsigned char* rows, int rowBytes, int width, int height) {
  using zv::IccTransform;
  if (IccTransform::nothingToDo(srcProfile, srcSize, dstProfile, dstSize)) return 1;
  if (!rows || width <= 0 || height <= 0) return 1;
  if (rowBytes < std::int64_t(width) * 4) return 0;

  const IccTransform transform(srcProfile, srcSize, dstProfile, dstSize,
                               IccTransform::Samples::Rgb8);
  if (!transform.valid()) return 0;

  // Two rows of RGB triplets per thread: the gathered input and the transform's output.
  const std::int64_t triplets = std::int64_t(width) * 3;
  // Each half is rounded to 64 bytes on its own, so the output half starts on a 64-byte step as
  // well: 100 pixels give 300 bytes, two halves of 320 and an output offset of 320.
  const zv::ThreadRows scratch(2 * ((triplets + 63) / 64 * 64), omp_get_max_threads());
  const std::ptrdiff_t outOffset = (triplets + 63) / 64 * 64;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) {
    unsigned char* row = rows + std::ptrdiff_t(y) * rowBytes;
    unsigned char* in = scratch.row(omp_get_thread_num());
    unsigned char* out = in + outOffset;
    for (int x = 0; x < width; ++x) {
      // The transform expects R, G, B, so bytes 2, 1, 0 of the pixel are gathered in that order
      // and scattered back the same way below.
      in[3 * x] = row[4 * x + 2];
      in[3 * x + 1] = row[4 * x + 1];
      in[3 * x + 2] = row[4 * x];
    }
    transform.run(in, out, width);
    for (int x = 0; x < width; ++x) {
      row[4 * x] = out[3 * x + 2];
      row[4 * x + 1] = out[3 * x + 1];
      row[4 * x + 2] = out[3 * x];
    }
  }
  return 1;
}
