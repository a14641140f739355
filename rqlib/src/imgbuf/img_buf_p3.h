// ImgBufP3<T>: three planes of one size in ONE allocation of 3 x height rows sharing
// one pitch; plane i starts i x height x step bytes after plane 0, and only plane 0 is
// ever freed. Same invariant as ImgBuf: a buffer of exactly its size, or null planes
// with a zero area.
#pragma once

#include "img_buf.h"

template <class T>
class ImgBufP3 {
public:
  using value_type = T;

  T* plane[3] = {nullptr, nullptr, nullptr};
  int step = 0;   // row pitch shared by the three planes
  ImgSize size;   // size of each plane

  ImgBufP3() = default;
  // A work image of width x height in one block, by alloc's rules: a zero area gives
  // null planes with step 0, a refused allocation throws MemoryException.
  ImgBufP3(int width, int height) { alloc(width, height); }
  ~ImgBufP3() { release(); }
  ImgBufP3(const ImgBufP3&) = delete;
  ImgBufP3& operator=(const ImgBufP3&) = delete;
  ImgBufP3(ImgBufP3&& other) noexcept { take(other); }
  ImgBufP3& operator=(ImgBufP3&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }

  // Releases any earlier buffer, then takes 3 x height rows of width samples. A zero
  // area keeps the size with null planes; failure leaves the record empty and throws.
  void alloc(int width, int height) {
    size = ImgSize();
    imgbuf_detail::allocPlaneBlock(plane, 3, width, height, &step);
    size = ImgSize(width, height);
  }
  void alloc(const ImgSize& s) { alloc(s.width, s.height); }
  void realloc(int width, int height) { alloc(width, height); }
  void realloc(const ImgSize& s) { alloc(s.width, s.height); }

  // Target rule: re-allocates only when the size differs.
  void resize(int width, int height) {
    if (size == ImgSize(width, height) && (plane[0] != nullptr || size.area() == 0)) return;
    alloc(width, height);
  }
  void resize(const ImgSize& s) { resize(s.width, s.height); }

  void release() noexcept {
    imgbuf_detail::freeRows(plane[0]);
    plane[0] = plane[1] = plane[2] = nullptr;
    step = 0;
    size = ImgSize();
  }

  bool empty() const { return plane[0] == nullptr; }
  int width() const { return size.width; }
  int height() const { return size.height; }

  ImgPlane<T> planeRef(int i) { return ImgPlane<T>{plane[i], step, size}; }
  ImgPlane<const T> planeRef(int i) const { return ImgPlane<const T>{plane[i], step, size}; }
  T& at(int i, int x, int y) { return planeRef(i).row(y)[x]; }
  const T& at(int i, int x, int y) const { return planeRef(i).row(y)[x]; }

  // ---- copies, conversions, fills (destinations follow the target rule)
  void copyTo(ImgBufP3& dst) const;
  // Plane index (0..2, else std::invalid_argument) into a one-channel record.
  void copyPlaneTo(int index, ImgBuf<T, 1>& dst) const;
  // Sample k of pixel (x, y) of dst = plane k at (x, y).
  void interleaveTo(ImgBuf<T, 3>& dst) const;
  template <class U>
    requires imgbuf_detail::kConvertible<T, U, 1>
  void convertTo(ImgBufP3<U>& dst) const;
  void fill(T value);                  // one value for the three planes
  void fill(const T (&values)[3]);     // values[i] for plane i

  // ---- colour transforms (img_buf_colour.cpp); single precision in a fixed operation
  // order, so results are reproducible sample for sample. Rectangle forms return 0 and
  // write nothing when the rectangle (x, y >= 0 included) leaves an image involved.
  // Planes Y, U, V to interleaved R, G, B over rect of dst (dst keeps its size and the
  // pixels outside rect): R = Y + 1.14 V, G = Y - 0.394 (U + 0.581/0.394 V),
  // B = Y + 2.032 U; no clipping.
  int yuvToRgb(ImgBuf<float, 3>& dst, const ImgRect& rect) const
    requires(std::is_same_v<T, float>);
  // 16-bit planes: dst brought to the planes' size by the target rule; the pixels of
  // rect become the float result clipped above at 32767, rounded and saturated to
  // dst's type; pixels outside rect keep what dst held.
  int yuvToRgb(ImgBuf<short, 3>& dst, const ImgRect& rect) const
    requires(std::is_same_v<T, short>);
  int yuvToRgb(ImgBuf<unsigned short, 3>& dst, const ImgRect& rect) const
    requires(std::is_same_v<T, short>);
  // In place, planes R, G, B <-> Y, Cb, Cr with the studio-range matrix scaled to the
  // full scale hi - lo (offsets 16/255 and 128/255 of it); no clipping. Return 1.
  int rgbToYCbCr(float lo, float hi)
    requires(std::is_same_v<T, float>);
  int yCbCrToRgb(float lo, float hi)
    requires(std::is_same_v<T, float>);

  // ---- borders: ImgBuf::fillBorders on each plane
  void fillBorders(int top, int bottom, int left, int right);

  // ---- separable Gaussian smoothing (img_buf_gauss.cpp), rules as for ImgBuf.
  // Each plane i in place with its own pair (sigmaX[i], sigmaY[i]), 9-tap integer
  // kernels, one work plane reused. 8-bit: always 1; 16-bit: 0 when all six sigmas are
  // skipped (nothing touched), else 1.
  int gaussSmooth(const float sigmaX[3], const float sigmaY[3], ImgBuf<T, 1>& work)
    requires(std::is_same_v<T, short> || std::is_same_v<T, unsigned char>);
  int gaussSmooth(const float sigmaX[3], const float sigmaY[3])
    requires(std::is_same_v<T, short>);
  // Float planes into dst (target rule), one sigma for both directions, kernels of
  // 2 floor(1.5 sigma) + 3 taps clamped to 5..17; 0 when sigma is skipped (dst
  // untouched), else 1. dst's outer columns take the source's values.
  int gaussSmooth(ImgBufP3& dst, float sigma, ImgBuf<T, 1>& work) const
    requires(std::is_same_v<T, float>);
  int gaussSmoothTo(ImgBufP3& dst, float sigma, ImgBuf<T, 1>& work) const
    requires(std::is_same_v<T, float>)
  {
    return gaussSmooth(dst, sigma, work);
  }
  // The same with an own three-plane work image, one plane per parallel iteration.
  int guassFilter(ImgBufP3& dst, float sigma) const
    requires(std::is_same_v<T, float>);
  int gaussSmoothTo(ImgBufP3& dst, float sigma) const
    requires(std::is_same_v<T, float>)
  {
    return guassFilter(dst, sigma);
  }
  // Plane 0 of an 8-bit image, 9-tap, into dst through work; 0 when both directions are
  // skipped (plane 0 then copied into dst), else 1.
  int gaussLuma(float sigmaX, float sigmaY, ImgBuf<T, 1>& dst, ImgBuf<T, 1>& work) const
    requires(std::is_same_v<T, unsigned char>);
  int gaussSmoothPlane0To(float sigmaX, float sigmaY, ImgBuf<T, 1>& dst, ImgBuf<T, 1>& work) const
    requires(std::is_same_v<T, unsigned char>)
  {
    return gaussLuma(sigmaX, sigmaY, dst, work);
  }

  // ---- medians (img_buf_median.cpp): 16-bit planes with one type, float planes through
  // 16 bits with a type per plane. Return 1.
  int median(int type)
    requires(std::is_same_v<T, short>);
  int median(const int types[3])
    requires(std::is_same_v<T, float>);

  // ---- fixed Gaussians of 8-bit planes (img_buf_gauss_fixed.cpp); returns 1.
  int gauss3x3(ImgBuf<T, 1>& dst) const  // plane 0
    requires(std::is_same_v<T, unsigned char>);
  int gauss5x5(ImgBuf<T, 1>& dst) const  // plane 0
    requires(std::is_same_v<T, unsigned char>);
  int gauss5x5(ImgBufP3& dst) const  // every plane
    requires(std::is_same_v<T, unsigned char>);
  int gauss5x5Planes(ImgBufP3& dst) const
    requires(std::is_same_v<T, unsigned char>)
  {
    return gauss5x5(dst);
  }

  // ---- selection (img_buf_select.cpp)
  // dst_i = (this_i x weight + dst_i x dstWeight) / 255, rounded; acc is a float work plane.
  void blendInto(const ImgBuf<unsigned char, 1>& weight, ImgBufP3& dst, const ImgBuf<unsigned char, 1>& dstWeight,
                 ImgBuf<float, 1>& acc) const
    requires(std::is_same_v<T, unsigned char>);
  // Plane 0 of the block at (x, y) decides; all three planes are copied where it does.
  void maxInto(int x, int y, ImgBufP3& dst, ImgBuf<unsigned char, 1>& mask) const
    requires(std::is_same_v<T, unsigned char>);
  void minInto(int x, int y, ImgBufP3& dst, ImgBuf<unsigned char, 1>& mask) const
    requires(std::is_same_v<T, unsigned char>);

private:
  void take(ImgBufP3& other) noexcept {
    for (int i = 0; i < 3; ++i) {
      plane[i] = other.plane[i];
      other.plane[i] = nullptr;
    }
    step = other.step;
    size = other.size;
    other.step = 0;
    other.size = ImgSize();
  }
};

// ---- unsharp masks (img_buf_unsharp.cpp)

// Work planes of the unsharp masks: blur, positive difference, negative difference.
// Re-allocated (all three) whenever the first plane's size differs from the image's,
// otherwise reused from call to call.
template <class T>
struct UnsharpWork {
  ImgBuf<T, 1> plane[3];
};

// Each plane with amounts[i] > 1.05 becomes blur + g/32 (plane - blur), g = trunc(min(a, 8)
// x 32) (8-bit: capped by the library's revision), blur the fixed 5 x 5 (use5x5) or
// 3 x 3 Gaussian; the outer ring keeps its values.
template <class T>
void unsharpMask3(UnsharpWork<T>& work, ImgBufP3<T>& image, const float amounts[3], bool use5x5);
template <class T>
void unsharpMask(UnsharpWork<T>& work, ImgBuf<T, 1>& image, float amount, bool use5x5);
// The same with the work planes as an array of three records.
template <class T>
void unsharpMask3(ImgBuf<T, 1> (&work)[3], ImgBufP3<T>& image, const float amounts[3], bool use5x5);
template <class T>
void unsharpMask(ImgBuf<T, 1> (&work)[3], ImgBuf<T, 1>& image, float amount, bool use5x5);
