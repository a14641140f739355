// Grey-level morphology of 8-bit planes: local maximum and minimum into another plane,
// closing, and the toggle that snaps each pixel to the nearer extreme of its window.
// Every plane a later pass reads is fully defined first (border strips copied in).
#include <stdexcept>

#include "img_buf.h"
#include "img_ipp_dispatch.h"
#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_compare.h"
#include "platform/ipp/ipp_logic.h"
#include "platform/ipp/ipp_morphology.h"
#include "zvutils/ipp_status.h"

namespace {

using U8 = unsigned char;

// The interior can be zero or negative when the window is larger than the image, so fits must be
// checked before the interior reaches a filter.
struct Window {
  IppiSize interior;  // (w - 2 rx) x (h - 2 ry)
  IppiSize mask;
  IppiPoint anchor;
  bool fits;
};

// For a 10 x 8 image with rx = 2 and ry = 1 the interior is 6 x 6, the mask 5 x 3 and the anchor
// (2, 1). A zero radius is allowed and gives a one-sample window in that direction.
Window window(const ImgSize& s, int rx, int ry) {
  if (rx < 0 || ry < 0) throw std::invalid_argument("morphology: negative radius");
  Window win;
  win.interior = IppiSize{s.width - 2 * rx, s.height - 2 * ry};
  win.mask = IppiSize{2 * rx + 1, 2 * ry + 1};
  win.anchor = IppiPoint{rx, ry};
  win.fits = win.interior.width > 0 && win.interior.height > 0;
  return win;
}

// Hands the filter's IPP status back instead of checking it, so the caller has to look at the
// result.
template <bool Max>
int localExtremeTo(const ImgBuf<U8, 1>& img, ImgBuf<U8, 1>& dst, int rx, int ry) {
  if (&dst == &img) throw std::invalid_argument("morphology: destination is the source");
  const Window win = window(img.size, rx, ry);
  dst.resize(img.size);
  // With no room for a window the source is copied whole, so dst is defined in this case too.
  if (!win.fits) {
    img.copyTo(dst);
    return ippStsNoErr;
  }
  img.copyBorderTo(dst, rx, ry);
  const U8* s = img.row(ry) + rx;
  U8* d = dst.row(ry) + rx;
  return Max ? ippiFilterMax_8u_C1R(s, img.step, d, dst.step, win.interior, win.mask, win.anchor)
             : ippiFilterMin_8u_C1R(s, img.step, d, dst.step, win.interior, win.mask, win.anchor);
}

// Brings a caller's plane to at least the interior's size.
void holdInterior(ImgBuf<U8, 1>& b, const ImgSize& full, const IppiSize& interior) {
  // A plane that holds the interior is kept even if smaller than the image: with a 6 x 6 interior
  // of a 10 x 8 image, a 6 x 6 plane stays and a 5 x 8 one becomes 10 x 8.
  if (b.data == nullptr || b.size.width < interior.width || b.size.height < interior.height) b.resize(full);
}

}  // namespace

template <class T, int C>
int ImgBuf<T, C>::maxFilter(ImgBuf& dst, int rx, int ry)
  requires(C == 1 && std::is_same_v<T, unsigned char>)
{
  return localExtremeTo<true>(*this, dst, rx, ry);
}

template <class T, int C>
int ImgBuf<T, C>::minFilter(ImgBuf& dst, int rx, int ry)
  requires(C == 1 && std::is_same_v<T, unsigned char>)
{
  return localExtremeTo<false>(*this, dst, rx, ry);
}

template <class T, int C>
int ImgBuf<T, C>::closeMinMax(ImgBuf& work, int rx, int ry, int dx, int dy)
  requires(C == 1 && std::is_same_v<T, unsigned char>)
{
  if (&work == this) throw std::invalid_argument("closeMinMax: work plane is the image");
  const Window win = window(size, rx, ry);
  if (!win.fits) return ippStsNoErr;
  // The result block is w - 2 rx wide, so starting at dx it ends inside the image only while dx <=
  // 2 rx. With rx = 2 that allows 0..4.
  if (dx < 0 || dy < 0 || dx > 2 * rx || dy > 2 * ry)
    throw std::invalid_argument("closeMinMax: output offset leaves the image");
  // The minimum pass reads the work plane's border too: give it the image's strips.
  zv::checkIpp(maxFilter(work, rx, ry));
  // An offset of (rx, ry) leaves the result in register with the image; another one shifts it by
  // the difference. Reading only work lets the minimum be written straight into the image, where
  // pixels outside the block keep their values.
  return ippiFilterMin_8u_C1R(work.row(ry) + rx, work.step, row(dy) + dx, step, win.interior, win.mask, win.anchor);
}

template <class T, int C>
int ImgBuf<T, C>::toggleMinMax(int rx, int ry, ImgBuf& minWork, ImgBuf& maxWork, ImgBuf& mask)
  requires(C == 1 && std::is_same_v<T, unsigned char>)
{
  // The minimum, maximum and mask are all needed at once while the image is rewritten, so no two
  // may share a record.
  if (&minWork == this || &maxWork == this || &mask == this || &minWork == &maxWork || &mask == &minWork ||
      &mask == &maxWork)
    throw std::invalid_argument("toggleMinMax: work planes must be distinct");
  const Window win = window(size, rx, ry);
  if (!win.fits) return 1;
  holdInterior(minWork, size, win.interior);
  holdInterior(maxWork, size, win.interior);
  holdInterior(mask, size, win.interior);
  const U8* src = row(ry) + rx;
  U8* dst = row(ry) + rx;
  // The work planes are filled from their own origin: their (0, 0) belongs to image pixel (rx,
  // ry), which is why holdInterior need not ask for the full size.
  zv::checkIpp(ippiFilterMin_8u_C1R(src, step, minWork.data, minWork.step, win.interior, win.mask, win.anchor));
  zv::checkIpp(ippiFilterMax_8u_C1R(src, step, maxWork.data, maxWork.step, win.interior, win.mask, win.anchor));
  // mid = (min + max) / 2 rounded half to even; then mask = pixel > mid.
  zv::checkIpp(ippiAdd_8u_C1RSfs(minWork.data, minWork.step, maxWork.data, maxWork.step, mask.data, mask.step, win.interior, 1));
  // The last read of the image's original pixels; overwriting starts below. For a window of 10..21
  // the midpoint 15.5 becomes 16, so a pixel of 17 turns into 21 and one of 16, not being greater,
  // into 10.
  zv::checkIpp(ippiCompare_8u_C1R(src, step, mask.data, mask.step, mask.data, mask.step, win.interior, ippCmpGreater));
  zv::checkIpp(ippiCopy_8u_C1MR(maxWork.data, maxWork.step, dst, step, win.interior, mask.data, mask.step));
  // The comparison left 255 or 0, so the bitwise complement selects exactly the pixels the maximum
  // did not take. Each interior pixel is therefore written once.
  zv::checkIpp(ippiNot_8u_C1IR(mask.data, mask.step, win.interior));
  zv::checkIpp(ippiCopy_8u_C1MR(minWork.data, minWork.step, dst, step, win.interior, mask.data, mask.step));
  return 1;
}

// Explicit instantiations for the only sample type the constraints admit.
template int ImgBuf<unsigned char, 1>::maxFilter(ImgBuf<unsigned char, 1>&, int, int);
template int ImgBuf<unsigned char, 1>::minFilter(ImgBuf<unsigned char, 1>&, int, int);
template int ImgBuf<unsigned char, 1>::closeMinMax(ImgBuf<unsigned char, 1>&, int, int, int, int);
template int ImgBuf<unsigned char, 1>::toggleMinMax(int, int, ImgBuf<unsigned char, 1>&, ImgBuf<unsigned char, 1>&,
                                                     ImgBuf<unsigned char, 1>&);
