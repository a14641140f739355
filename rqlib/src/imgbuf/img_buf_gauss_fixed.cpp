// Fixed-mask Gaussians (3 x 3 and 5 x 5) of 8-bit and 16-bit planes, and the separable
// 17-tap Gaussian of float planes. Only interiors are filtered; a destination that had
// to be allocated first receives the source's outer ring so that no sample of it is
// left undefined.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "img_buf_p3.h"
#include "img_separable.h"
#include "platform/ipp/ipp_gauss_fixed.h"
#include "zvutils/ipp_status.h"

namespace {

// Copies the outer ring of width r of src into dst (same size).
template <class T>
void copyRing(ImgPlane<const T> src, ImgPlane<T> dst, int r) {
  const int w = src.size.width;
  const int h = src.size.height;
  // Limits the strip to half the height, rounded up, so that h - rr cannot go negative. With h = 3
  // and r = 2 the strips are rows 0..1 and 1..2: they overlap in row 1 and together cover the
  // image.
  const int rr = std::min(r, (h + 1) / 2);
  const int rc = std::min(r, (w + 1) / 2);
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(src.row(0), src.step, dst.row(0), dst.step, IppiSize{w, rr}));
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(src.row(h - rr), src.step, dst.row(h - rr), dst.step, IppiSize{w, rr}));
  // The side strips run over the full height, so the corners are copied a second time with the
  // same samples.
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(src.row(0), src.step, dst.row(0), dst.step, IppiSize{rc, h}));
  zv::checkIpp(imgbuf_detail::copyRoi<T, 1>(src.row(0) + (w - rc), src.step, dst.row(0) + (w - rc), dst.step, IppiSize{rc, h}));
}

// Shared body of the one-plane fixed masks: sizes dst, copies the ring if dst is fresh, then
// filters the interior. In a dst that already had the right size, the ring keeps its earlier
// samples.
template <class T>
void fixedGauss(ImgPlane<const T> src, ImgBuf<T, 1>& dst, bool large) {
  // The source is only a view here, so aliasing is detected by comparing data pointers. Null is
  // left out, otherwise two empty images would count as the same one.
  if (static_cast<const void*>(dst.data) == static_cast<const void*>(src.data) && dst.data != nullptr)
    throw std::invalid_argument("gauss: destination is the source");
  // Must be worked out before the resize, after which the sizes agree and the answer would be
  // lost.
  const bool fresh = dst.size != src.size || dst.data == nullptr;
  dst.resize(src.size);
  if (src.data == nullptr) return;
  const int r = large ? 2 : 1;
  if (fresh) copyRing<T>(src, dst.plane(), r);
  const int w = src.size.width;
  const int h = src.size.height;
  if (w <= 2 * r || h <= 2 * r) return;  // no interior; a fresh ring covers everything
  // Moving both start points in by r and shrinking the region by 2r keeps the mask inside the
  // source. A 10 x 8 image with the 5 x 5 mask gives a 6 x 4 region from (2, 2), which reads
  // columns 0..9 and rows 0..7.
  const IppiSize roi{w - 2 * r, h - 2 * r};
  const IppiMaskSize mask = large ? ippMskSize5x5 : ippMskSize3x3;
  if constexpr (std::is_same_v<T, short>)
    zv::checkIpp(ippiFilterGauss_16s_C1R(src.row(r) + r, src.step, dst.row(r) + r, dst.step, roi, mask));
  else
    zv::checkIpp(ippiFilterGauss_8u_C1R(src.row(r) + r, src.step, dst.row(r) + r, dst.step, roi, mask));
}

}  // namespace

// The result is 1 even for an empty image; a dst that is the source itself throws.
template <class T, int C>
int ImgBuf<T, C>::gauss3x3(ImgBuf& dst) const
  requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
{
  fixedGauss<T>(plane(), dst, false);
  return 1;
}

// Filters plane 0 only, into a one-plane image; planes 1 and 2 are not read.
template <class T>
int ImgBufP3<T>::gauss3x3(ImgBuf<T, 1>& dst) const
  requires(std::is_same_v<T, unsigned char>)
{
  fixedGauss<T>(planeRef(0), dst, false);
  return 1;
}

template <class T>
int ImgBufP3<T>::gauss5x5(ImgBuf<T, 1>& dst) const
  requires(std::is_same_v<T, unsigned char>)
{
  fixedGauss<T>(planeRef(0), dst, true);
  return 1;
}

// Three-plane form with its own loop. Whether dst is fresh is decided once, from its size and
// first plane, and then holds for all three planes.
template <class T>
int ImgBufP3<T>::gauss5x5(ImgBufP3& dst) const
  requires(std::is_same_v<T, unsigned char>)
{
  if (&dst == this) throw std::invalid_argument("gauss5x5: destination is the source");
  const bool fresh = dst.size != size || dst.plane[0] == nullptr;
  dst.resize(size);
  if (plane[0] == nullptr) return 1;
  for (int i = 0; i < 3; ++i) {
    const ImgPlane<const T> s = planeRef(i);
    const ImgPlane<T> d = dst.planeRef(i);
    if (fresh) copyRing<T>(s, d, 2);
    // Up to 4 samples in width or height there is no interior, and a fresh dst is already complete
    // from the ring copy.
    if (size.width > 4 && size.height > 4)
      zv::checkIpp(ippiFilterGauss_8u_C1R(s.row(2) + 2, step, d.row(2) + 2, dst.step, IppiSize{size.width - 4, size.height - 4},
                                          ippMskSize5x5));
  }
  return 1;
}

// The type picks sigma from a table that does not rise with the number; an unlisted type returns
// before any size check, with dst untouched. Nothing is resized, so dst and work must be at least
// as large as the source, and the outer 8 samples on each side of dst keep their content.
void gaussFilter17(const ImgBuf<float, 1>& src, ImgBuf<float, 1>& dst, int type, ImgBuf<float, 1>& work) {
  float sigma = 0.0f;
  switch (type) {
    case 1: sigma = 1.0f; break;
    case 2: sigma = 2.5f; break;
    case 3: sigma = 4.0f; break;
    case 4: sigma = 2.0f; break;
    case 5: sigma = 5.0f; break;
    default: return;
  }
  const int w = src.size.width;
  const int h = src.size.height;
  if (dst.size.width < w || dst.size.height < h || work.size.width < w || work.size.height < h)
    throw std::invalid_argument("gaussFilter17: destination or work plane smaller than the source");
  // The work plane has to be separate from both images, but dst may be the source: the column pass
  // has read all it needs into work before the row pass writes dst.
  if (&work == &src || &work == &dst) throw std::invalid_argument("gaussFilter17: work plane aliases an image");
  // Each output sample needs 8 neighbours on every side, so 17 is the smallest width or height
  // with a result.
  if (w <= 16 || h <= 16) return;

  float taps[17];
  double sum = 0.0;
  // Summed first so that the taps can be divided by the total: they then add up to 1 and a flat
  // area keeps its level. For sigma 1 the sum is about 2.507 and the centre tap about 0.399.
  for (int k = -8; k <= 8; ++k) sum += std::exp(-static_cast<double>(k * k) / (2.0 * sigma * sigma));
  for (int k = -8; k <= 8; ++k)
    taps[k + 8] = static_cast<float>(std::exp(-static_cast<double>(k * k) / (2.0 * sigma * sigma)) / sum);
  const imgbuf_detail::Kernel1D<float> kernel{taps, 17, 1};

  // Column pass over every column, so the row pass reads defined work samples only.
  zv::checkIpp(imgbuf_detail::columnFilter<float>(src.row(8), src.step, work.row(8), work.step, IppiSize{w, h - 16}, kernel));
  // For a 20 x 18 image the column pass fills work rows 8..9 over columns 0..19; this pass writes
  // columns 8..11 of those rows and reads 8 samples to either side, exactly the columns that were
  // filled.
  zv::checkIpp(imgbuf_detail::rowFilter<float>(work.row(8) + 8, work.step, dst.row(8) + 8, dst.step, IppiSize{w - 16, h - 16},
                                               kernel));
}

template int ImgBuf<unsigned char, 1>::gauss3x3(ImgBuf<unsigned char, 1>&) const;
template int ImgBuf<short, 1>::gauss3x3(ImgBuf<short, 1>&) const;
template int ImgBufP3<unsigned char>::gauss3x3(ImgBuf<unsigned char, 1>&) const;
template int ImgBufP3<unsigned char>::gauss5x5(ImgBuf<unsigned char, 1>&) const;
template int ImgBufP3<unsigned char>::gauss5x5(ImgBufP3<unsigned char>&) const;
