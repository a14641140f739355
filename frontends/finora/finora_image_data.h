// The detail product's image data: the engine object made once from the whole host
// image (behind a modal progress dialog), and every picture rendered from it: the
// preview of the processing region, preset thumbnails and the final pass.
#pragma once

#include "frontends/finora/finora_binding.h"
#include "ui/zv_image_data.h"

namespace finora {

// The window's pre-processing dialog: 0 asks the engine to stop, 1 goes on.
class PreProcessProgress {
public:
  virtual ~PreProcessProgress() = default;
  virtual int showPreProcessProgress(int done, int total, bool unused) = 0;
};

// The ProgressFn of zvFinoraCreate; window is a PreProcessProgress.
int preProcProgressProc(int done, int total, void* window);

// The region zvFinoraProc renders at decimation 1 for the view's pixels to come out as in
// OK's pass over the whole image: the smallest holding view (clipped to the image) that
// lays the engine's tiles where the whole image's walk lays them; the whole image when
// nothing smaller does.
QRect fullSizeRegionFor(const QRect& view, int width, int height);

class MyImageData : public ZvImageData {
  Q_OBJECT

public:
  MyImageData(ZvOwner* owner, PreProcessProgress* window);
  // Releases the engine object through zvFinoraFree.
  ~MyImageData() override;

  // Decomposes the whole host image. False (a quiet cancel) when the user cancelled;
  // throws "zvFinoraCreate fails" when the engine failed or was busy.
  bool doPreProc() override;
  // Preview of the processing region at the view's decimation (at 1:1 cut out of the
  // region fullSizeRegionFor gives); throws "zvFinoraProc Error".
  void doProc(const piParam* record) override;
  // One thumbnail from the engine object (src is not needed).
  int procThumbData(const piParam* record, const void* src, void* dst, int width, int height, int rowBytes,
                    int decimation) override;

  using ZvImageData::procImData;
  // One zvFinoraProc call with the record's settings; the engine's result.
  int procImData(const piParam* record, int pixelType, void* out, int width, int height, int rowBytes,
                 int decimation, const ProcRect* rect, bool showProgress);

  FinoraEngine* m_procObj_p = nullptr;

private:
  PreProcessProgress* m_window;
};

}  // namespace finora
