// One image of the dual-tree wavelet transform: an area of samples with a margin
// of `border` samples on the left and top and border + 1 on the right and bottom
// (the interpolating pass writes one column past the area). The margins are
// scratch, rebuilt by periodic extension before anything reads them.
#pragma once

#include <memory>

#include "rqlib/src/imgbuf/img_types.h"
#include "zvutils/img.h"

// Periodic extension around a w x h area whose sample (0, 0) is at origin: rows
// first (left, then right margins copied forward, so a margin wider than w keeps
// repeating with period w), then every column including the new margins.
void extendPeriodicH(float* origin, int step, int width, int height, int left, int right);
void extendPeriodicV(float* origin, int step, int width, int height, int left, int right,
                     int top, int bottom);
void extendPeriodic(float* origin, int step, int width, int height, int left, int top,
                    int right, int bottom);

class DtcwtBand {
public:
  // kind 0 keeps the given size; any other kind halves it (rounded up). Throws
  // ERR_BAND_ODD_SIZE for an odd width or height, ERR_BAND_ALLOC when the image
  // object cannot be had; the image rows themselves throw ERR_IMAGE_ALLOC.
  DtcwtBand(const ImgSize& size, int kind, int border);
  ~DtcwtBand();
  DtcwtBand(const DtcwtBand&) = delete;
  DtcwtBand& operator=(const DtcwtBand&) = delete;

  int kind() const { return kind_; }
  int border() const { return border_; }
  const ImgSize& size() const { return size_; }     // as given to the constructor
  int areaWidth() const { return areaWidth_; }
  int areaHeight() const { return areaHeight_; }
  GIMG<float>* image() const { return image_.get(); }  // ROI = the area; null after release
  float* origin() const;                              // sample (0, 0) of the area
  int step() const;

  // Rebuilds all four margins by periodic extension of the area.
  void extendEdges();
  // Copies min(size, area) from the area to data; 0.
  int copyOut(float* data, int step, const ImgSize& size) const;
  // Loads the area from src's region (area-sized) and rebuilds the margins; 0.
  int loadRegion(const GIMG<float>& src);
  int copyFrom(const GIMG<float>& src) { return loadRegion(src); }
  // Transposes the whole padded image into dst (area height x width, same border).
  bool transposeTo(DtcwtBand& dst);
  // this += other over the whole padded images (same geometry).
  bool accumulate(const DtcwtBand& other);
  bool addFrom(const DtcwtBand& other) { return accumulate(other); }
  // Same border and the same area width and height.
  bool sameGeometry(const DtcwtBand& other) const;
  bool sameShape(const DtcwtBand& other) const { return sameGeometry(other); }
  // Region back to (border, border) with the area's size.
  void restoreRoi();
  void release();

private:
  int kind_;
  ImgSize size_;
  int border_;
  int areaWidth_;
  int areaHeight_;
  std::unique_ptr<GIMG<float>> image_;
};
