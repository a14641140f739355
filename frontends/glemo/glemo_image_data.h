// The edge-smoothing product's image data: every picture is one zvGlemoRGB2 call on host
// rows whose destination already holds the source: the preview of the processing region,
// the preset thumbnails and the final pass.
#pragma once

#include <memory>

#include "frontends/glemo/glemo_binding.h"
#include "ui/zv_job_image_data.h"

namespace glemo {

struct Record;

// The region zvGlemoRGB2 filters at decimation 1 for the view's pixels to come out as in
// OK's pass with the record's settings: the smallest holding view (clipped to the image)
// that lays the engine's tiles where the whole image's walk lays them. The engine walks a
// grid from the first pixel, so that is just the tiles reaching the view.
QRect fullSizeRegionFor(const QRect& view, int width, int height, const Record& record);

class MyImageData : public ZvJobImageData<ZvGlemoRGB2Fn> {
  Q_OBJECT

public:
  // The preview of the processing region runs at the view's decimation (at 1:1 within the
  // region fullSizeRegionFor gives) on rows whose destination holds the source; it throws
  // "procImData Error" when the engine fails, "getInRectData failure" when the region
  // cannot be read. A region narrower or shorter than the decimation renders nothing.
  explicit MyImageData(ZvOwner* owner);

  // The centre of the image, thumbWidth x thumbHeight at the wanted decimation (at most
  // largestFactor); what an image smaller than that leaves uncovered is black. Throws
  // "getInRectData failure" when the rectangle cannot be read.
  std::unique_ptr<QImage> makeThumbImage(int thumbWidth, int thumbHeight, int largestFactor, int* factor) override;

protected:
  // zvGlemoRGB2 with the record's settings.
  int runJob(ZvGlemoRGB2Fn smooth, const piParam* record, PSJob* job, int runKind) override;
};

}  // namespace glemo
