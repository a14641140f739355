// The noise-reduction product's image data: the engine call shared by the preview, the
// preset thumbnails and the final pass; the thumbnail source (a centred crop at full
// resolution); and the preview modes, which only change what the view shows (luma,
// colour, one channel, automatic brightness) through the engine's auto-level export.
#pragma once

#include <memory>

#include "ui/zv_image_data.h"

namespace hushel {

// What the image data needs of its window: the checked preview-mode id (0 RGB, 1 Luma,
// 2 Color, 3 Red, 4 Blue) and auto-brightness id (0 Off, 1 Normal, 2 Strong), and the
// modal progress dialog of the final pass (0 once the user cancelled it).
class NoiseWindowLink {
public:
  virtual ~NoiseWindowLink() = default;
  virtual int checkedPreviewMode() const = 0;
  virtual int checkedBrightness() const = 0;
  virtual int showProcessProgress(int done, int total) = 0;
};

// The ProgressFn of the final pass; user is the window's progressUser(owner). Returns
// the dialog's answer.
int progressDialogProc(int done, int total, void* user);

// The engine's mode and level of the preview post-processing: Red shows as mode 4,
// Blue as 3; Normal 100, Strong 160, a quarter of that for Color, Red and Blue.
struct PostProcessSettings {
  int mode;
  int level;
};
PostProcessSettings postProcessSettings(int previewMode, int brightness);

// The region zvHushelHu4 filters at decimation 1 for the view (clipped to the image): the
// view with some context on every side, its ends chosen so that each pixel sits on the
// engine's work planes where it sits in OK's pass over the whole image. The block
// matching's tiles still lie by the region's size, so the view comes out as OK's within
// the run-to-run spread of its randomised search, not to the bit.
QRect fullSizeRegionFor(const QRect& view, int width, int height);

class MyImageData : public ZvImageData {
  Q_OBJECT

public:
  // The preview of the processing region runs at the view's decimation (at 1:1 within the
  // region fullSizeRegionFor gives) and ends the progress display; an engine result other
  // than 1 shows "Proc Engine Error - <result>", then throws "ProcEngine Error".
  MyImageData(ZvOwner* owner, NoiseWindowLink* window);

  // The framework's runs (preview, thumbnails): progress on the window's bar when asked.
  int procImData(const piParam* record, int pixelType, int width, int height, const void* src, int srcRowBytes,
                 void* dst, int dstRowBytes, int decimation, bool showProgress, int runKind) override;
  // One zvHushelHu4 call on dst (src copied into it first when they differ); progress
  // goes to the modal dialog when dialogFlag is set, else to the window's bar when
  // showProgress. Returns the engine's result.
  int reduceNoise(const piParam* record, int pixelType, int width, int height, const void* src, int srcRowBytes,
                  void* dst, int dstRowBytes, int decimation, bool showProgress, int dialogFlag);
  // A width x height crop of the image centre at the decimation min(*decimation,
  // maxDecimation); what an image smaller than the crop leaves uncovered is black.
  std::unique_ptr<QImage> makeThumbImage(int width, int height, int maxDecimation, int* decimation) override;
  bool needsPostProcess() override;
  void doPostProcess(unsigned char* firstPixel, int bytesPerLine, int width, int height) override;

private:
  NoiseWindowLink* m_window;
};

}  // namespace hushel
