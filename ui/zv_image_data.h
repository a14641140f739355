// The framework's image model: host pixels, the full-size display image, the view image
// that the image view paints, the last processed preview, the processing region with
// its decimation, the view mode and the parameter history. Each product derives its
// image data from it and binds its engine through the virtual operations.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QObject>
#include <QRect>

#include "ui/param_history.h"
#include "ui/zv_owner.h"

struct PSImage;

// Host rows to 32-bit display rows (B, G, R, 255 in memory).
void rgb8ToQImage(int width, int height, const unsigned char* src, int srcRowBytes, unsigned char* dst,
                  int dstRowBytes);
// 16-bit host samples (0..32768): v >> 7 below 32640, else 255.
void rgb16ToQImage(int width, int height, const unsigned short* src, int srcRowBytes, unsigned char* dst,
                   int dstRowBytes);

class ZvImageData : public QObject {
  Q_OBJECT

public:
  enum ViewMode { Original = 0, Preview = 1 };
  enum HistoryCommand { Push = 1, Undo = 2, Redo = 3 };
  enum RunKind { FullQuality = 0, DecimatedPreview = 1, ReducedRun = 2 };

  // recordSize: bytes of the product's parameter record kept by the history.
  ZvImageData(ZvOwner* owner, int recordSize);
  ~ZvImageData() override;

  // Virtual operations (the products override them).
  virtual bool doPreProc();
  // The shared preview run (runPreview) once the product chose its rules with
  // setPreviewRun; nothing before.
  virtual void doProc(const piParam* record);
  virtual int procImData(const piParam* record, int pixelType, int width, int height, const void* src,
                         int srcRowBytes, void* dst, int dstRowBytes, int decimation, bool showProgress,
                         int runKind);
  virtual std::unique_ptr<QImage> makeThumbImage(int thumbWidth, int thumbHeight, int mode, int* factor);
  virtual int procThumbData(const piParam* record, const void* src, void* dst, int width, int height,
                            int rowBytes, int decimation);
  virtual bool needsPostProcess();
  virtual void doPostProcess(unsigned char* firstPixel, int bytesPerLine, int width, int height);

  // Wraps displayBits (width x height, 32-bit ARGB, not copied) as the display image and
  // remembers the host pixels; starts an empty history. Throws ZvTextError on sizes or a
  // pixel type (1 or 3) it cannot take.
  void setImage(int width, int height, unsigned char* displayBits, int bytesPerLine, unsigned char* hostPixels,
                int hostRowBytes, int pixelType);
  // Colour-managed conversion of the whole host image into the display image.
  void setup();

  // Point-sampled copy of host pixels of rect (inclusive corners) every step pixels,
  // packed R, G, B rows outRowBytes apart. False, copying nothing, for a rectangle that
  // is empty or leaves the image, a step below 1 or an output row too short.
  bool getInRectData(const QRect& rect, int step, void* out, int outRowBytes) const;
  // Recomposes the view image over rect: display pixels, then in preview mode the
  // processed image from rect's top-left corner, then the product's post-processing.
  void makeViewImage(const QRect& rect, const QImage* processed, bool postProcess);
  void deallcateImage();
  // Releases the display image, the view image, the history and the processed preview
  // before a final pass: afterwards nothing refers to them (and no preview may run).
  void cleanup();

  // 32-bit pixels of rect (clipped to both images) from src into dst.
  static void copyImageRect(const QImage& src, QImage& dst, const QRect& rect);

  // State.
  int width() const { return m_image_p ? m_image_p->width() : 0; }
  int height() const { return m_image_p ? m_image_p->height() : 0; }
  QRect imageRect() const { return QRect(0, 0, width(), height()); }
  int pixelType() const { return m_pixelType; }
  const unsigned char* hostPixels() const { return m_hostPixels; }
  int hostRowBytes() const { return m_hostRowBytes; }
  const QImage* displayImage() const { return m_image_p.get(); }
  const QImage* viewImage() const { return m_viewImage_p.get(); }
  const QImage* processedImage() const { return m_procImage_p.get(); }
  int viewMode() const { return m_viewMode; }
  bool isStale() const { return m_stale; }
  bool isBusy() const { return m_busy; }
  QRect roi() const { return m_roi; }
  QRect processingRegion() const { return m_procRect; }
  int decimation() const { return m_decimation; }
  // Row bytes of the last preview's buffers (also set when a narrow region rendered nothing).
  int outRowBytes() const { return m_outRowBytes; }
  ParamHistory* history() const { return m_history_p.get(); }
  ZvOwner* owner() const { return m_owner; }
  int recordSize() const { return m_recordSize; }
  int historyStatus() const { return m_history_p ? m_history_p->status() : 0; }

  // Holds the busy flag for one preview run and releases it on every path.
  class BusyScope {
  public:
    explicit BusyScope(ZvImageData& data) : m_data(data), m_acquired(!data.m_busy) {
      if (m_acquired)
        m_data.m_busy = true;
    }
    ~BusyScope() {
      if (m_acquired)
        m_data.m_busy = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    bool acquired() const { return m_acquired; }

  private:
    ZvImageData& m_data;
    bool m_acquired;
  };

signals:
  void updateView(const QRect& rect);
  void historyStatusChange(int histStatus);

public slots:
  void setRoi(const QRect& rect);
  void modeChange(const QRect& rect, int mode);
  void compute(int cmd);
  void historyRequest(int cmd);
  void requestUpdate(const QRect& rect);
  void doParamChanged(const piParam* record);
  void setInRectDec(const QRect& rect, int dec);
  void doPreviewModeChanged(const QRect& rect, int mode, int brightness);
  // Clears the stale flag (the cached preview still fits) once a preview exists.
  void setNeedsUpd();

protected:
  // How a product's engine wants its preview run.
  struct PreviewRules {
    // The engine's destination holds a copy of its source on entry.
    bool sourceInDestination = false;
    // A decimation that leaves no pixel in a direction: true runs the preview at
    // decimation 1, false renders nothing.
    bool narrowRegionAtFullSize = true;
    // Called with the engine's result before failureText is thrown.
    std::function<void(int)> reportFailure;
    // A finished preview ends the owner's progress display (showProgress(100, 100)).
    bool endProgress = false;
    // At decimation 1, the region (holding the one given) the engine filters with the
    // record so that the given region comes out as in the final pass; the preview is cut
    // out of it. Empty: the region itself.
    std::function<QRect(const QRect& region, int width, int height, const piParam* record)> fullSizeRegion;
    // At decimation 1, an engine that renders the region straight from the whole host
    // image (reading what it needs around it) into rows of the region's width at dst,
    // dstRowBytes apart: true with the engine's result in *result, false when it cannot
    // (fullSizeRegion's road is then taken). Empty: never.
    std::function<bool(const piParam* record, const QRect& region, void* dst, int dstRowBytes, int* result)>
        renderFullSize;
  };
  // Output row bytes of a preview row of width pixels: (bytes / 16 + 1) x 16, so that even
  // an empty row has 16 bytes.
  static int previewRowBytes(int pixelType, int width);

  // The preview run the products share: the processing region, point-sampled at the
  // decimation (at 1:1 within the rules' wider region), goes through procImData; the result is converted for display at full
  // scale, laid over the view and announced. A decimation that leaves no pixel in a
  // direction follows the rules; a region outside the image runs nothing. Throws
  // "getInRectData failure" or failureText; a nested call while busy does nothing.
  void runPreview(const piParam* record, const char* failureText, const PreviewRules& rules);
  void runPreview(const piParam* record, const char* failureText) { runPreview(record, failureText, PreviewRules{}); }
  // The rules and failure text of doProc's preview run.
  void setPreviewRun(const char* failureText, PreviewRules rules);
  // A thumbWidth x thumbHeight thumbnail of the image centre point-sampled every
  // decimation pixels; what an image smaller than that leaves uncovered is black. Throws
  // "getInRectData failure" for a decimation or size below 1, without an image, or when
  // the rectangle cannot be read.
  std::unique_ptr<QImage> centredThumb(int thumbWidth, int thumbHeight, int decimation) const;
  // Converts host-format pixels into 32-bit display rows through the engine holder
  // (plain conversion with nearest sampling when there is none).
  void toDisplay(PSImage* image, unsigned char* bits, int bytesPerLine, int width, int height, float scale);
  const piParam* ownerParams() const;

  // The product's record as its Record type (the record's first sizeof(Record) bytes).
  template <class Record>
  static Record recordOf(const piParam* record) {
    Record r;
    std::memcpy(static_cast<void*>(&r), record, sizeof r);
    return r;
  }
  // One call of the engine export exportName (of signature Fn) through call(export):
  // -1 without an engine, that export or a record, else the engine's result; traced as
  // the products' procImData.
  template <class Fn, class Call>
  int callEngine(const char* exportName, const piParam* record, Call&& call) const {
    const auto fn = reinterpret_cast<Fn>(beginEngineCall(exportName));
    if (!fn || !record)
      return -1;
    return endEngineCall(call(fn));
  }
  static QFunctionPointer beginEngineCall(const char* exportName);
  static int endEngineCall(int result);

  std::unique_ptr<QImage> m_image_p;
  unsigned char* m_hostPixels = nullptr;
  int m_hostRowBytes = 0;
  int m_pixelType = 0;
  std::vector<unsigned char> m_outData_p;
  int m_outRowBytes = 0;
  QRect m_roi;
  int m_viewMode = Preview;
  std::unique_ptr<QImage> m_viewImage_p;
  std::unique_ptr<QImage> m_procImage_p;
  bool m_stale = true;
  bool m_busy = false;
  QRect m_procRect;  // inclusive corners; null (0, 0, -1, -1) until set
  int m_decimation = 1;
  ZvOwner* m_owner;
  std::unique_ptr<ParamHistory> m_history_p;
  int m_recordSize;
  const char* m_previewFailureText = nullptr;  // null: doProc does nothing
  PreviewRules m_previewRules;
};
