// CFrameDIP<T>: a progressive frame for one field time, computed from five interlaced
// source frames (ten fields) under the engine's deinterlacing settings. The luma is
// deinterlaced tile by tile (each tile a block of the current field and the four fields on
// either side through the deinterlace core, tiles in parallel, the progress callback polled
// once per tile); the chroma is the centre's, with the other field's rows rebuilt as the
// rounded means of the current field's rows around them.
#pragma once

#include <cstdint>

#include "frames/frame_planes.h"
#include "frames/rez_settings.h"
#include "frames/tile_loop.h"

// Which field of the centre frame a time stands for and where its rows lie. parity 1 is
// the earlier field, 0 the later one; keepEven: the even rows are the current field;
// evenFirst: the field of even rows is the earlier one.
struct DeinterlaceParity {
  int parity;
  int keepEven;
  int evenFirst;
};

// A time within the first or last quarter of a source period (bounds included) is the
// earlier field whatever the time rule's parity says; fieldOrder non-zero: the odd rows
// are the earlier field. A period below 1 leaves the rule's parity.
DeinterlaceParity deinterlaceParity(int32_t time, int32_t period, int32_t ruleParity, int32_t fieldOrder);

// The deinterlaced frame's tiles along a side of `extent` samples: extent / 128 tiles, at
// least 2, of extent / count + 2 samples, at most the extent; widths even, heights rounded
// up to a multiple of 4 (whole field-row pairs of both fields).
TileSpan diTileSpanAcross(int extent);
TileSpan diTileSpanDown(int extent);

// Where each of the nine field blocks (F0, F-1 .. F-4, F+1 .. F+4) is read from: a source
// frame (0 .. 4, 2 the centre) and the row offset getFieldBlock takes. Fields of the other
// parity are read so that block row j lies between the current field's rows j and j + 1.
struct FieldSource {
  int frame;
  int offset;
};
FieldSource diFieldSource(int block, int keepEven, int evenFirst);

// One tile (x, y, tileWidth x tileHeight clipped to the frame) of the five source luma
// planes deinterlaced into output: field blocks of w + 76 columns by h / 2 + 76 (made
// even) field rows from (x - 38, y - 76), the deinterlace core, and the current and
// missing lines written back from (38, 38) into the tile's rows (the kept field's from
// row y + (keepEven ? 0 : 1)). Returns 1; 0 when count is not 5, a plane is missing or the
// tile lies outside the frame (nothing written). Allocations: MemoryException.
template <class T>
int deinterlaceTile(const ImgBuf<T, 1>* const* sources, int count, ImgBuf<T, 1>* output, int x, int y,
                    int tileWidth, int tileHeight, int keepEven, int evenFirst, float sigma, float ownWeight,
                    int listSize, float balance);

template <class T>
class CFrameDIP : public CFrameP<T> {
public:
  const RezDIParams* params = nullptr; // the engine's record, not owned
  RezProgressFn progressFn = nullptr;
  void* user = nullptr;

  using CFrameP<T>::CFrameP;

  // 0 (also when the centre source has no content: the time becomes TIME_NONE and nothing
  // is written), REZ_DI_DEPEND_COUNT (the rule does not ask for 5 sources; nothing
  // written), REZ_INVALID_HANDLE (no settings or a source of another kind), or the non-zero
  // answer of the progress callback that stopped the luma tiles (a missing callback means
  // go on; the chroma is built all the same). A source without content besides the centre
  // switches motion candidates off. An exception of a tile skips the remaining tiles and
  // passes on after the loop.
  int computeFrame() override;
};

extern template class CFrameDIP<unsigned char>;
extern template class CFrameDIP<short>;
