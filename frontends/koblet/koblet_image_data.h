// The JPEG-artefact product's image data: every picture is one zvEnhJpegRGB call. The
// preview runs on the visible region at the view's decimation, as the other products'
// do, so that a fit view of a large photograph stays quick; at 100 % and above it runs on
// a region around the view whose tiles lie where the final pass lays them, so that it is
// the result itself.
#pragma once

#include "frontends/koblet/koblet_binding.h"
#include "ui/zv_job_image_data.h"

namespace koblet {

class MyImageData : public ZvJobImageData<ZvEnhJpegRGBFn> {
  Q_OBJECT

public:
  // The preview of the processing region runs at the view's decimation and ends the
  // progress display; it throws "zvEnhJpegRGB Error" when the engine does not answer 1.
  explicit MyImageData(ZvOwner* owner);

protected:
  // zvEnhJpegRGB with the record's settings.
  int runJob(ZvEnhJpegRGBFn filter, const piParam* record, PSJob* job, int runKind) override;
};

}  // namespace koblet
