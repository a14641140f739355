// Adjustment image data: noise estimate, engine arguments, preview and final run.
#include "ui/brivo/brivo_image_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "plugin/trace/zvtrace.h"
#include "ui/brivo/brivo_param_map.h"
#include "ui/zv_tile_aligned_region.h"
#include "ui/zv_errors.h"
#include "ui/zv_improc.h"

namespace brivo {

namespace {

int hostBytesPerPixel(int pixelType) { return pixelType == PS_RGB16 ? 6 : 3; }

// Row bytes of an engine buffer: a multiple of 16 with at least one spare byte.
int engineRowBytes(int pixelType, int width) { return (hostBytesPerPixel(pixelType) * width / 16 + 1) * 16; }

// The engine's tilings (its export's contract): the adjustment stages in tiles of 2048
// pixels overlapping by 0.4 of a tile, after the noise and JPEG pre-pass, when it runs, in
// tiles of 1024 overlapping by 0.015625.
constexpr ZvTiling kStageTiles{2048, 0.4f};
constexpr ZvTiling kPrepassTiles{1024, 0.015625f};

// A divisor from the record, never below its slider minimum (NaN included).
double divisor(const Record& r, const char* code) {
  const double v = r.value(code);
  const double lowest = paramInfo(QLatin1String(code))->minimum;
  return v >= lowest ? v : lowest;
}

}  // namespace

EngineArgs engineArgs(const piParam* record, int longSide, int runKind) {
  const Record r = Record::fromParams(record);
  const double L = longSide;
  auto f = [&r](const char* code) { return static_cast<float>(r.value(code)); };
  // Divisions in double precision, then the float compared with 8.
  const float exposureRegion = std::max(8.0f, static_cast<float>(L / divisor(r, "LAEQS")));
  const float saturationRegion = std::max(8.0f, static_cast<float>(L / divisor(r, "SAEQS")));

  EngineArgs a;
  a.mode = static_cast<int>(r.value("MODE"));
  const float values[17] = {f("LAEQ"),
                            exposureRegion,
                            f("LK"),
                            f("LB"),
                            f("LHT"),
                            f("LSD"),
                            f("DT"),
                            f("DS"),
                            static_cast<float>(1.0 / divisor(r, "DG")),
                            f("DK"),
                            f("DSP"),
                            f("SAEQ"),
                            saturationRegion,
                            f("SK"),
                            static_cast<float>(1.0 / divisor(r, "SB")),
                            f("HUE"),
                            runKind == ZvImageData::ReducedRun ? 0.0f : f("NT")};
  std::memcpy(a.values, values, sizeof values);
  a.restore = static_cast<float>(1.0 - r.value("NK"));
  a.jpeg = 0.0f;  // the JPEG pre-pass is never requested
  a.useHushel = runKind == ZvImageData::FullQuality ? static_cast<int>(r.value("NM")) : 0;
  return a;
}

MyImageData::MyImageData(ZvOwner* owner) : ZvJobImageData(owner, kRecordSize, "zvBrivoRgb4") {
  PreviewRules rules;
  // Adaptive exposure and saturation and the detail split take their regions from the
  // engine's tile, so at 1:1 the engine filters a region whose tiles lie where the final
  // pass lays them: the preview is the result wherever the view stands.
  rules.fullSizeRegion = [this](const QRect& view, int w, int h, const piParam* record) {
    const EngineArgs a = engineArgs(record, std::max(w, h), noiseMeasurable() ? FullQuality : ReducedRun);
    const ZvTiling passes[] = {kStageTiles, kPrepassTiles};
    const bool prepass = a.values[16] > 0.01f || a.jpeg > 0.01f;
    return zvTileAlignedRegion(view, w, h, std::span(passes, prepass ? 2 : 1));
  };
  // Quicker still when the engine can: it walks the whole image's tiles that reach the
  // view alone, writes the view alone and keeps the noise pre-pass while its settings
  // and the pixels under it stay (a slider of the stages only redoes the stages).
  rules.renderFullSize = [this](const piParam* record, const QRect& view, void* dst, int dstRowBytes, int* result) {
    return renderView(record, view, dst, dstRowBytes, result);
  };
  setPreviewRun("zvBrivoProc Error", rules);
}

MyImageData::~MyImageData() { freePrepass(); }

void MyImageData::freePrepass() {
  if (!m_prepass)
    return;
  const ZvImProc* holder = ZvImProc::instance();
  if (const auto release = holder ? holder->entry<ZvBrivoPrepassFreeFn>("zvBrivoPrepassFree") : nullptr)
    release(m_prepass);
  m_prepass = nullptr;
}

bool MyImageData::renderView(const piParam* record, const QRect& view, void* dst, int dstRowBytes, int* result) {
  const ZvImProc* holder = ZvImProc::instance();
  if (!holder || !holder->resolved("zvBrivoRgb4View") || !holder->resolved("zvBrivoPrepassFree") || !m_hostPixels)
    return false;
  *result = callEngine<ZvBrivoRgb4ViewFn>("zvBrivoRgb4View", record, [&](ZvBrivoRgb4ViewFn render) {
    float noise[6];
    updateNoise(noise, static_cast<float>(Record::fromParams(record).value("NT")));
    const EngineArgs a = engineArgs(record, std::max(width(), height()), noiseMeasurable() ? FullQuality : ReducedRun);
    const float* v = a.values;
    PSJob job = programJob(m_pixelType, width(), height(), m_hostPixels, m_hostRowBytes, dst, dstRowBytes, 1, true,
                           progressUser(m_owner));
    TraceText("ZB: procInRect()-start dllproc", "view");
    return render(&job, view.left(), view.top(), view.width(), view.height(), a.mode, v[0], v[1], v[2], v[3], v[4],
                  v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], noise, a.restore,
                  a.jpeg, a.useHushel, &m_prepass);
  });
  return true;
}

bool MyImageData::doPreProc() {
  TraceText("ZQ-MyImageData::doPreProc()", "begin");
  const int w3 = width() / 3;
  const int h3 = height() / 3;
  // Runs of a selection too small to measure skip the noise stage, as settings without
  // noise reduction do.
  if (!noiseMeasurable()) {
    TraceText("ZQ-MyImageData::doPreProc(), end", "too small to measure the noise");
    return true;
  }
  const int rowBytes = engineRowBytes(m_pixelType, w3);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(rowBytes) * h3);
  if (!getInRectData(imageRect(), 3, buffer.data(), rowBytes)) {
    TraceText("ZB:DoPreProc() - getInRectData", "failure");
    throw ZvTextError("getInRectData failure");
  }
  ZvImProc* holder = ZvImProc::instance();
  TracePtr("ZB:DoPreProc() - zvHushelEstNoise", holder ? reinterpret_cast<const void*>(holder->zvHushelEstNoise)
                                                       : nullptr);
  int rc = -1;
  if (holder && holder->zvHushelEstNoise) {
    try {
      rc = holder->zvHushelEstNoise(buffer.data(), m_pixelType, rowBytes, w3, h3, m_noise);
    } catch (...) {
      rc = -1000;  // an engine that lets an exception out has failed all the same
    }
  }
  TraceInt("ZB:DoPreProc() - zvHushelEstNoise return:", rc);
  if (rc != 1)
    throw ZvTextError("zvEstNoise fails");
  TraceText("ZQ-MyImageData::doPreProc()", "end");
  return true;
}

int MyImageData::updateNoise(float out[6], float strength) const {
  std::memcpy(out, m_noise, sizeof m_noise);
  if (strength > 2.0f) {
    const float t = (strength - 2.0f) * 0.5f;
    const float k = (4.0f * t * t * t * t + t) * 0.01f;
    out[1] += k;
    out[4] += 0.35f * k;
  }
  TraceDouble("ZB: updateNoise()", strength);
  return 1;
}

int MyImageData::runJob(ZvBrivoRgb4Fn adjust, const piParam* record, PSJob* job, int runKind) {
  const int longSide = std::max(width(), height());
  float noise[6];
  updateNoise(noise, static_cast<float>(Record::fromParams(record).value("NT")));
  const EngineArgs a = engineArgs(record, longSide, noiseMeasurable() ? runKind : ReducedRun);
  const float* v = a.values;
  TraceText("ZB: procInRect()-start dllproc", "start");
  return adjust(job, a.mode, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13],
                v[14], v[15], v[16], noise, a.restore, a.jpeg, a.useHushel);
}

void MyImageData::procWholeImage(const piParam* record, bool showProgress) {
  TraceText("ZQ-MyImageData::procWholeImage()", "begin");
  // The previews are over: what they kept goes before the final pass takes its memory.
  freePrepass();
  const int w = width();
  const int h = height();
  if (w < 1 || h < 1 || !m_hostPixels)
    throw ZvTextError("getInRectData failure");
  const int rowBytes = engineRowBytes(m_pixelType, w);
  std::vector<unsigned char> in(static_cast<std::size_t>(rowBytes) * (h + 1));
  if (!getInRectData(imageRect(), 1, in.data(), rowBytes))
    throw ZvTextError("getInRectData failure");
  const int rc = procImData(record, m_pixelType, w, h, in.data(), rowBytes, m_hostPixels, m_hostRowBytes, 1,
                            showProgress, FullQuality);
  // A cancelled or failed run leaves partly written pixels: never report it as done.
  if (rc != 1)
    throw ZvTextError("zvBrivoProc Error");
  TraceText("ZQ-MyImageData::procWholeImage()", "end");
}

}  // namespace brivo
