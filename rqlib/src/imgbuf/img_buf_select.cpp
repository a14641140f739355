// Per-pixel selection between planes: maximum and minimum under a comparison mask,
// insertion into per-pixel sorted lists of planes, and the weighted blend of two
// three-plane images. Every plane involved is checked to cover the compared region.
#include <stdexcept>

#include "img_buf_p3.h"
#include "img_ipp_dispatch.h"
#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_compare.h"
#include "zvutils/ipp_status.h"

namespace {

using U8 = unsigned char;

// A larger plane is accepted: callers work on the top left region and leave the rest alone.
bool covers(const ImgSize& have, const ImgSize& need) {
  return have.width >= need.width && have.height >= need.height;
}

template <class T>
void requireCovers(const ImgBuf<T, 1>& b, const ImgSize& need, const char* what) {
  // A record without data passes only when the needed region is empty, so the pointers handed to
  // IPP afterwards are backed by samples.
  if (!covers(b.size, need) || (b.data == nullptr && need.area() != 0)) throw std::invalid_argument(what);
}

// The mask gets 255 where "a op b" holds and 0 elsewhere, so the order of the operands decides the
// direction of the selection.
template <class T>
[[nodiscard]] IppStatus compare(const T* a, int as, const T* b, int bs, U8* m, int ms, IppiSize r, IppCmpOp op) {
  if constexpr (std::is_same_v<T, short>) return ippiCompare_16s_C1R(a, as, b, bs, m, ms, r, op);
  else return ippiCompare_8u_C1R(a, as, b, bs, m, ms, r, op);
}

// Copies where the mask is nonzero and leaves the other destination samples untouched.
template <class T>
[[nodiscard]] IppStatus copyMasked(const T* s, int ss, T* d, int ds, IppiSize r, const U8* m, int ms) {
  if constexpr (std::is_same_v<T, short>) return ippiCopy_16s_C1MR(s, ss, d, ds, r, m, ms);
  else return ippiCopy_8u_C1MR(s, ss, d, ds, r, m, ms);
}

// dst = src where "src op dst" holds, over region r.
template <class T>
void selectInto(const T* src, int srcStep, ImgBuf<T, 1>& dst, ImgBuf<U8, 1>& mask, IppiSize r, IppCmpOp op) {
  // IPP answers an empty region with a size error, which checkIpp would then see; nothing to
  // select is a normal case here.
  if (r.width <= 0 || r.height <= 0) return;
  // The mask is pure scratch: its region r is rewritten on each call, so its earlier contents do
  // not matter and one mask can serve many calls.
  zv::checkIpp(compare<T>(src, srcStep, dst.data, dst.step, mask.data, mask.step, r, op));
  zv::checkIpp(copyMasked<T>(src, srcStep, dst.data, dst.step, r, mask.data, mask.step));
}

// The block of dst's size at (x, y) of img.
template <class T>
const T* blockAt(const ImgBuf<T, 1>& img, int x, int y, const ImgSize& block) {
  // The check has to come before the pointer is formed, since row(y) + x carries no bounds of its
  // own for the later IPP calls.
  if (!ImgRect(x, y, block).inside(img.size)) throw std::invalid_argument("block leaves the source plane");
  return img.data == nullptr ? nullptr : img.row(y) + x;
}

}  // namespace

// Compares sample for sample from the common origin over this plane's size. The comparison is
// strict, so equal samples are not copied, and a larger dst keeps its samples outside that region.
template <class T, int C>
void ImgBuf<T, C>::maxInto(ImgBuf& dst, ImgBuf<unsigned char, 1>& mask) const
  requires(C == 1 && std::is_same_v<T, unsigned char>)
{
  requireCovers(dst, size, "maxInto: destination smaller than the plane");
  requireCovers(mask, size, "maxInto: mask smaller than the plane");
  selectInto<T>(data, step, dst, mask, imgbuf_detail::roi(size), ippCmpGreater);
}

template <class T, int C>
void ImgBuf<T, C>::minInto(ImgBuf& dst, ImgBuf<unsigned char, 1>& mask) const
  requires(C == 1 && std::is_same_v<T, unsigned char>)
{
  requireCovers(dst, size, "minInto: destination smaller than the plane");
  requireCovers(mask, size, "minInto: mask smaller than the plane");
  selectInto<T>(data, step, dst, mask, imgbuf_detail::roi(size), ippCmpLess);
}

// Here dst's size sets the region, not this plane's: with x = 10 and y = 3, dst pixel (1, 2) is
// compared with source pixel (11, 5). The mask therefore needs to cover only the block.
template <class T, int C>
void ImgBuf<T, C>::maxInto(int x, int y, ImgBuf& dst, ImgBuf<unsigned char, 1>& mask) const
  requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
{
  const T* src = blockAt(*this, x, y, dst.size);
  requireCovers(mask, dst.size, "maxInto: mask smaller than the block");
  selectInto<T>(src, step, dst, mask, imgbuf_detail::roi(dst.size), ippCmpGreater);
}

template <class T, int C>
void ImgBuf<T, C>::minInto(int x, int y, ImgBuf& dst, ImgBuf<unsigned char, 1>& mask) const
  requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
{
  const T* src = blockAt(*this, x, y, dst.size);
  requireCovers(mask, dst.size, "minInto: mask smaller than the block");
  selectInto<T>(src, step, dst, mask, imgbuf_detail::roi(dst.size), ippCmpLess);
}

// Keeps, per pixel, the count smallest values in ascending order, provided the levels are already
// ascending on entry. Inserting 4 into 3, 5, 9 first puts 4 over 9, then moves 5 up and puts 4 in
// its place, then stops at 3: the result is 3, 4, 5.
template <class T, int C>
void ImgBuf<T, C>::insertSorted(ImgBuf* levels, int count, ImgBuf<unsigned char, 1>& mask) const
  requires(C == 1 && (std::is_same_v<T, short> || std::is_same_v<T, unsigned char>))
{
  if (count <= 0) return;
  requireCovers(mask, size, "insertSorted: mask smaller than the plane");
  // All levels are checked before the first write, so a level that is too small throws without
  // leaving the lists half updated.
  for (int i = 0; i < count; ++i) requireCovers(levels[i], size, "insertSorted: level smaller than the plane");
  const IppiSize r = imgbuf_detail::roi(size);
  if (size.area() == 0) return;
  // Runs from the last level down because level i moves into i + 1, whose own value must have
  // moved on by then. Going upwards would overwrite values not yet shifted.
  for (int i = count - 1; i >= 0; --i) {
    // Where this plane lies strictly below level i, level i moves up one place and this
    // plane takes its place; an equal level stays in front.
    zv::checkIpp(compare<T>(data, step, levels[i].data, levels[i].step, mask.data, mask.step, r, ippCmpLess));
    // The last level has no place above it, so the value it held drops out of the list.
    if (i < count - 1)
      zv::checkIpp(copyMasked<T>(levels[i].data, levels[i].step, levels[i + 1].data, levels[i + 1].step, r, mask.data, mask.step));
    // This may be a temporary place: if the sample is also below level i - 1, the next round
    // overwrites it with that level's value. The mask still holds level i's comparison, so this
    // copy must come before the next compare.
    zv::checkIpp(copyMasked<T>(data, step, levels[i].data, levels[i].step, r, mask.data, mask.step));
  }
}

// The weights are not normalised by their sum: samples 200 and 50 with weights 102 and 153 give
// (20400 + 7650) / 255 = 110, a true mix because the weights add up to 255. Weights adding up to
// less darken the result.
template <class T>
void ImgBufP3<T>::blendInto(const ImgBuf<unsigned char, 1>& weight, ImgBufP3& dst,
                            const ImgBuf<unsigned char, 1>& dstWeight, ImgBuf<float, 1>& acc) const
  requires(std::is_same_v<T, unsigned char>)
{
  requireCovers(weight, size, "blendInto: weight plane smaller than the image");
  requireCovers(dstWeight, size, "blendInto: destination weight plane smaller than the image");
  if (!covers(dst.size, size) || (dst.plane[0] == nullptr && size.area() != 0))
    throw std::invalid_argument("blendInto: destination smaller than the image");
  // A work plane that is already large enough is kept, whatever its exact size, so repeated calls
  // can reuse it.
  if (!covers(acc.size, size) || acc.data == nullptr) acc.resize(size);
  if (size.area() == 0) return;
  const IppiSize r = imgbuf_detail::roi(size);
  for (int i = 0; i < 3; ++i) {
    // The two calls below add to what acc holds, so it must be cleared for each plane or the
    // previous plane's sum would leak in.
    zv::checkIpp(imgbuf_detail::setRoi<float>(0.0f, acc.data, acc.step, imgbuf_detail::roi(acc.size)));
    zv::checkIpp(ippiAddProduct_8u32f_C1IR(plane[i], step, weight.data, weight.step, acc.data, acc.step, r));
    // Reads dst's old samples, so it has to run before the conversion below replaces them.
    zv::checkIpp(ippiAddProduct_8u32f_C1IR(dst.plane[i], dst.step, dstWeight.data, dstWeight.step, acc.data, acc.step, r));
    // Both products are summed before scaling. They are whole numbers of at most 2 x 255 x 255 =
    // 130050, which a float holds exactly.
    zv::checkIpp(ippiMulC_32f_C1IR(1.0f / 255.0f, acc.data, acc.step, r));
    zv::checkIpp(imgbuf_detail::convertRoi<float, U8, 1>(acc.data, acc.step, dst.plane[i], dst.step, r));
  }
}

namespace {

template <class T>
void selectP3(const ImgBufP3<T>& src, int x, int y, ImgBufP3<T>& dst, ImgBuf<U8, 1>& mask, IppCmpOp op) {
  // Throws before anything is written, for a block position outside the source as well as for a
  // block too large for it.
  if (!ImgRect(x, y, dst.size).inside(src.size)) throw std::invalid_argument("block leaves the source image");
  requireCovers(mask, dst.size, "maxInto/minInto: mask smaller than the block");
  // Comes after the checks, so bad arguments are reported even when there is nothing to copy.
  if (dst.size.area() == 0 || src.plane[0] == nullptr) return;
  const IppiSize r = imgbuf_detail::roi(dst.size);
  const T* s[3];
  // The block starts at the same (x, y) in each plane, since the planes share one size and pitch.
  for (int i = 0; i < 3; ++i) s[i] = src.planeRef(i).row(y) + x;
  // Plane 0 decides for all three planes.
  zv::checkIpp(compare<T>(s[0], src.step, dst.plane[0], dst.step, mask.data, mask.step, r, op));
  // The mask is computed once, before plane 0 changes; comparing again after its copy would find
  // equal samples and leave planes 1 and 2 behind. With ippCmpGreater, 120 against 100 in plane 0
  // copies all three samples, even where the source's plane 1 is the smaller.
  for (int i = 0; i < 3; ++i) zv::checkIpp(copyMasked<T>(s[i], src.step, dst.plane[i], dst.step, r, mask.data, mask.step));
}

}  // namespace

// Where plane 0 is equal, dst keeps all three of its samples, so of several equal blocks the first
// one merged wins.
template <class T>
void ImgBufP3<T>::maxInto(int x, int y, ImgBufP3& dst, ImgBuf<unsigned char, 1>& mask) const
  requires(std::is_same_v<T, unsigned char>)
{
  selectP3<T>(*this, x, y, dst, mask, ippCmpGreater);
}

// The same selection with the comparison reversed: a pixel is replaced only where the source's
// plane 0 is strictly lower.
template <class T>
void ImgBufP3<T>::minInto(int x, int y, ImgBufP3& dst, ImgBuf<unsigned char, 1>& mask) const
  requires(std::is_same_v<T, unsigned char>)
{
  selectP3<T>(*this, x, y, dst, mask, ippCmpLess);
}

// The whole-plane forms exist for 8-bit samples only, the block forms and insertSorted for 16-bit
// ones too. These lists must stay in step with the requires clauses, as the bodies are visible
// only in this source file.
template void ImgBuf<unsigned char, 1>::maxInto(ImgBuf<unsigned char, 1>&, ImgBuf<unsigned char, 1>&) const;
template void ImgBuf<unsigned char, 1>::minInto(ImgBuf<unsigned char, 1>&, ImgBuf<unsigned char, 1>&) const;
template void ImgBuf<unsigned char, 1>::maxInto(int, int, ImgBuf<unsigned char, 1>&, ImgBuf<unsigned char, 1>&) const;
template void ImgBuf<unsigned char, 1>::minInto(int, int, ImgBuf<unsigned char, 1>&, ImgBuf<unsigned char, 1>&) const;
template void ImgBuf<short, 1>::maxInto(int, int, ImgBuf<short, 1>&, ImgBuf<unsigned char, 1>&) const;
template void ImgBuf<short, 1>::minInto(int, int, ImgBuf<short, 1>&, ImgBuf<unsigned char, 1>&) const;
template void ImgBuf<unsigned char, 1>::insertSorted(ImgBuf<unsigned char, 1>*, int, ImgBuf<unsigned char, 1>&) const;
template void ImgBuf<short, 1>::insertSorted(ImgBuf<short, 1>*, int, ImgBuf<unsigned char, 1>&) const;
template void ImgBufP3<unsigned char>::blendInto(const ImgBuf<unsigned char, 1>&, ImgBufP3<unsigned char>&,
                                                 const ImgBuf<unsigned char, 1>&, ImgBuf<float, 1>&) const;
template void ImgBufP3<unsigned char>::maxInto(int, int, ImgBufP3<unsigned char>&, ImgBuf<unsigned char, 1>&) const;
template void ImgBufP3<unsigned char>::minInto(int, int, ImgBufP3<unsigned char>&, ImgBuf<unsigned char, 1>&) const;
