// Separable 7-tap Gaussian smoothing of float planes with the stored kernel table.
// Vertical pass first into an own work plane whose top and bottom 3 rows are the
// plane's own rows, then the horizontal pass back into the plane; so the interior is
// smoothed both ways, the top and bottom 3 rows horizontally only, and the left and
// right 3 columns keep their values.
#include "gauss_kernels.h"
#include "img_buf.h"
#include "img_ipp_dispatch.h"
#include "imgbuf_revision.h"
#include "platform/ipp/ipp_filter_separable.h"

namespace {
constexpr int kTaps = 7;
constexpr int kRadius = 3;
}  // namespace

template <class T, int C>
int ImgBuf<T, C>::gaussSmooth(float sigmaX, float sigmaY)
  requires(C == 1 && std::is_same_v<T, float>)
{
  const ImgBufRevision rev = imgBufRevision();
  const bool vertical = sigmaFilters(sigmaY, rev);
  const bool horizontal = sigmaFilters(sigmaX, rev);
  // With both directions skipped the copy out and back would change nothing.
  if ((!vertical && !horizontal) || data == nullptr) return 1;

  const int w = size.width;
  const int h = size.height;
  ImgBuf<float, 1> work;
  work.alloc(size);
  const ImgPlane<float> src = plane();
  const ImgPlane<float> tmp = work.plane();

  if (vertical && h > 2 * kRadius) {
    const IppiSize ring{w, kRadius};
    imgbuf_detail::copyRoi<float, 1>(src.row(0), step, tmp.row(0), tmp.step, ring);
    imgbuf_detail::copyRoi<float, 1>(src.row(h - kRadius), step, tmp.row(h - kRadius), tmp.step, ring);
    ippiFilterColumn_32f_C1R(src.row(kRadius), step, tmp.row(kRadius), tmp.step,
                             IppiSize{w, h - 2 * kRadius}, gaussKernel7(sigmaY), kTaps, kRadius);
  } else {
    imgbuf_detail::copyRoi<float, 1>(src.data, step, tmp.data, tmp.step, IppiSize{w, h});
  }

  if (horizontal) {
    if (w > 2 * kRadius) {
      ippiFilterRow_32f_C1R(tmp.row(0) + kRadius, tmp.step, src.row(0) + kRadius, step,
                            IppiSize{w - 2 * kRadius, h}, gaussKernel7(sigmaX), kTaps, kRadius);
    }
  } else {
    imgbuf_detail::copyRoi<float, 1>(tmp.data, tmp.step, src.data, step, IppiSize{w, h});
  }
  return 1;
}

template int ImgBuf<float, 1>::gaussSmooth(float, float);
