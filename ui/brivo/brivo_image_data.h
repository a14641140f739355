// The adjustment product's image data: the noise estimate taken once at start, the
// record turned into the engine's 23-argument adjustment call, the preview of the
// processing region and the final run over the whole image. At 1:1 the engine renders
// the view from the whole image itself, keeping its noise pre-pass from one preview to
// the next.
#pragma once

#include "ui/zv_job_image_data.h"

namespace brivo {

// The arguments of one adjustment call after the job: mode, the seventeen floats in
// call order (adaptive exposure .. noise strength), restore, JPEG strength and the
// use-Hushel flag. The noise estimate is passed separately.
struct EngineArgs {
  int mode = 0;
  float values[17] = {};
  float restore = 0.0f;
  float jpeg = 0.0f;
  int useHushel = 0;
};

// Arguments from a record for an image whose long side is longSide, under a run kind
// (ZvImageData::RunKind). Region counts and boosts below their slider minimum are
// taken at the minimum, so that a zero from a preset or a host record never divides.
EngineArgs engineArgs(const piParam* record, int longSide, int runKind);

class MyImageData : public ZvJobImageData<ZvBrivoRgb4Fn> {
  Q_OBJECT

public:
  // The preview of the processing region throws "getInRectData failure" or
  // "zvBrivoProc Error".
  explicit MyImageData(ZvOwner* owner);
  // Frees the kept pre-pass.
  ~MyImageData() override;

  // Estimates the noise on every third pixel of the whole image; throws
  // "getInRectData failure" or "zvEstNoise fails". An image under 3 pixels wide or
  // high is not measured, and its runs skip the noise stage.
  bool doPreProc() override;

  // The whole image at full resolution into the host pixels (the result handed back
  // to the host), after the previews' kept pre-pass is freed. Any engine result other
  // than 1 throws "zvBrivoProc Error": the pixels may then be partly written and must not
  // be handed back.
  void procWholeImage(const piParam* record, bool showProgress);

  // The noise estimate raised for a suppression strength above 2; returns 1.
  int updateNoise(float out[6], float strength) const;
  const float* noiseEstimate() const { return m_noise; }

protected:
  // zvBrivoRgb4 with the record's settings and the noise estimate; an image too small to
  // measure runs as a reduced run.
  int runJob(ZvBrivoRgb4Fn adjust, const piParam* record, PSJob* job, int runKind) override;

private:
  // A selection under 3 pixels either way leaves no pixel of the third-size copy to measure
  // the noise on.
  bool noiseMeasurable() const { return width() >= 3 && height() >= 3; }
  // The 1:1 preview of view through zvBrivoRgb4View, straight from the host pixels into
  // dst; false when the engine has no such export.
  bool renderView(const piParam* record, const QRect& view, void* dst, int dstRowBytes, int* result);
  void freePrepass();

  float m_noise[6] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
  // The engine's pre-pass kept between 1:1 previews (null until the first).
  BrivoPrepass* m_prepass = nullptr;
};

}  // namespace brivo
