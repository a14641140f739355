// Image data of an engine whose every picture is one call of one export on a job: host
// rows in and out, the decimation, the programs' memory callbacks and, when asked, the
// window's progress. The framework builds the job for the preview, the thumbnails and
// the final pass; the product only maps its record onto the export's arguments.
#pragma once

#include "ui/zv_image_data.h"
#include "ui/zv_improc.h"

template <class Fn>
class ZvJobImageData : public ZvImageData {
public:
  // exportName must outlive the image data; release frees the engine's blocks.
  ZvJobImageData(ZvOwner* owner, int recordSize, const char* exportName, HostFreeFn release = &memFreeProc)
      : ZvImageData(owner, recordSize), m_export(exportName), m_release(release) {}

  // One export call on the rows with the record's settings; the engine's result (-1
  // without an engine, the export or a record).
  int procImData(const piParam* record, int pixelType, int width, int height, const void* src, int srcRowBytes,
                 void* dst, int dstRowBytes, int decimation, bool showProgress, int runKind) override {
    return callEngine<Fn>(m_export, record, [&](Fn engine) {
      PSJob job = programJob(pixelType, width, height, src, srcRowBytes, dst, dstRowBytes, decimation, showProgress,
                             progressUser(m_owner), m_release);
      return runJob(engine, record, &job, runKind);
    });
  }

protected:
  // The product's call of engine on job with the record's settings (runKind: a RunKind).
  virtual int runJob(Fn engine, const piParam* record, PSJob* job, int runKind) = 0;

private:
  const char* m_export;
  HostFreeFn m_release;
};
