// Edge enhancement of a doubled luma plane: EnhEdge (sigmas 1.25, eps 1e-4, no
// resampling) on samples scaled to 0..1, with the edge gain 3 x strength and the base gain
// strength. The plane is cut into tiles enhanced in parallel, each read with
// kEdgeBandMargin extra samples on every side: an output sample depends only on the input
// samples within 4 of it (the range's 7-tap Gaussian reaches 3, the 3 x 3 extremes under
// it one more), so the tiles put together are the whole-plane result whatever their size.
#pragma once

#include "imgbuf/img_buf.h"

inline constexpr int kEdgeBandMargin = 4;
inline constexpr int kEdgeTileRows = 64, kEdgeTileColumns = 256;  // the margins add a sixth

// tileRows / tileColumns 0: the sizes above. An allocation failure raises MemoryException
// and leaves luma unchanged.
template <class T>
void enhanceEdges(ImgBuf<T, 1>& luma, float strength, int tileRows = 0, int tileColumns = 0);

extern template void enhanceEdges(ImgBuf<unsigned char, 1>&, float, int, int);
extern template void enhanceEdges(ImgBuf<short, 1>&, float, int, int);
