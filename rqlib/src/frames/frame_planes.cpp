// Plane set-up of the plane-carrying frames.
#include "frames/frame_planes.h"

template <class T>
void CFrameP<T>::allocPlanes(int width, int height) {
  // A planeCount outside 0..4 is limited for this loop only: 7 sets up four planes, -1 none, and
  // the member keeps its value.
  const int used = planeCount < 0 ? 0 : (planeCount > kPlanes ? kPlanes : planeCount);
  for (int i = 0; i < used; ++i) {
    planes[i].alloc(width, height);
    if (!planes[i].empty()) planes[i].fill(i == 0 ? blackLuma() : neutralChroma());
  }
}

template class CFrameP<unsigned char>;
template class CFrameP<short>;
