// Image data: display conversions, decimated region access, view composition, view
// modes with the cached preview, history requests and the shared preview run.
#include "ui/zv_image_data.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "qt_test_env.h"
#include "tests/support/attached_image_data.h"
#include "tests/support/param_names.h"
#include "ui/zv_errors.h"
#include "ui/zv_improc.h"

namespace {

// Exercises ZvImageData from raw pixel conversion up to complete preview runs, with a fake engine
// that inverts samples. HostImage supplies a computable pattern, TestOwner holds the current
// parameter record, and TestImageData logs each engine call before inverting the pixels. An
// inverted pixel in the view therefore proves that processed data arrived there, and a plain one
// that the original was kept. The record's leading integer serves as a tag that shows which
// parameters reached a run or were handed back to the owner. This constant is the size of that
// record for the owner and the history alike.
constexpr int kRecordSize = 160;

// ---- display conversions ----------------------------------------------------------

struct Sample16Case {
  // The display level is the sample divided by 128 and capped at 255: 32639 / 128 gives 254 and
  // 32640 / 128 gives 255. From 32768 on the quotient is 256 or more, which would wrap in a byte
  // without the cap.
  unsigned short value;
  unsigned char display;
};

class Rgb16Display : public ::testing::TestWithParam<Sample16Case> {};

TEST_P(Rgb16Display, EveryChannel) {
  const Sample16Case& c = GetParam();
  // The value in one channel at a time, the others at known levels.
  for (int channel = 0; channel < 3; ++channel) {
    // The fixed levels give 256 / 128 = 2, 512 / 128 = 4 and 1024 / 128 = 8. All differ, so
    // swapped channels are noticed.
    unsigned short src[3] = {256, 512, 1024};
    src[channel] = c.value;
    unsigned char dst[4] = {};
    rgb16ToQImage(1, 1, src, 6, dst, 4);
    const unsigned char expected[3] = {2, 4, 8};
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(dst[2 - k], k == channel ? c.display : expected[k]) << "channel " << k;
    EXPECT_EQ(dst[3], 255);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, Rgb16Display,
                         ::testing::Values(Sample16Case{0, 0}, Sample16Case{127, 0}, Sample16Case{128, 1},
                                           Sample16Case{32639, 254}, Sample16Case{32640, 255},
                                           Sample16Case{32767, 255}, Sample16Case{32768, 255},
                                           Sample16Case{65535, 255}), zvtest::ParamName());

TEST(Rgb8Display, BgraOrderAndRowStrides) {
  // Each source row has six sample bytes and one padding byte, 99. A conversion that ignored the
  // stride of 7 would take that 99 for the first sample of the second row.
  const unsigned char src[2][7] = {{1, 2, 3, 4, 5, 6, 99}, {7, 8, 9, 10, 11, 12, 99}};
  unsigned char dst[2][12];
  // Output rows are 12 bytes for 8 bytes of pixels; the 0xEE filling shows that the last four stay
  // unwritten.
  std::memset(dst, 0xEE, sizeof dst);
  rgb8ToQImage(2, 2, &src[0][0], 7, &dst[0][0], 12);
  const unsigned char expected[2][12] = {{3, 2, 1, 255, 6, 5, 4, 255, 0xEE, 0xEE, 0xEE, 0xEE},
                                         {9, 8, 7, 255, 12, 11, 10, 255, 0xEE, 0xEE, 0xEE, 0xEE}};
  EXPECT_EQ(0, std::memcmp(dst, expected, sizeof dst));
}

// ---- fixtures ------------------------------------------------------------------------

struct Record {
  unsigned char bytes[kRecordSize] = {};
  // The tag lives in the first bytes of the record and is read and written through memcpy, since a
  // byte array promises neither the alignment nor the type of an int.
  int tag() const {
    int t;
    std::memcpy(&t, bytes, sizeof t);
    return t;
  }
  void setTag(int t) { std::memcpy(bytes, &t, sizeof t); }
};

class TestOwner : public ZvOwner {
public:
  const piParam* currentParams() const override { return reinterpret_cast<const piParam*>(current.bytes); }
  // Copies a whole record, so p must point to at least kRecordSize bytes. The tag is logged after
  // the copy, which lets the history test see which record was handed back.
  void setParams(const piParam* p) override {
    std::memcpy(current.bytes, p, kRecordSize);
    applied.push_back(current.tag());
  }
  void showProgress(int done, int total) override { ++progressReports; }
  void setStatusText(const QString& text) override { status = text; }
  QWidget* ownerWidget() override { return nullptr; }

  Record current;
  std::vector<int> applied;
  int progressReports = 0;
  QString status;
};

struct ProcCall {
  // The order of these fields matters: procImData fills the struct by position.
  int type, width, height, srcRowBytes, dstRowBytes, decimation, runKind;
  bool progress;
  int tag;
};

// Processes by inverting the samples, in process; records every call.
class TestImageData : public ZvImageData {
public:
  using ZvImageData::ZvImageData;

  // Counts before calling runPreview, so a run that is turned away there still counts here but
  // leaves no entry in calls. NestedRunIsBlocked relies on that difference.
  void doProc(const piParam* record) override {
    ++doProcCalls;
    runPreview(record, "zvTestProc Error");
  }
  // Logs the call first, then runs the hook, then honours result, and only then touches the
  // pixels. A hook that throws or a result other than 1 thus leaves a logged call and an unwritten
  // destination.
  int procImData(const piParam* record, int type, int width, int height, const void* src, int srcRowBytes, void* dst,
                 int dstRowBytes, int decimation, bool progress, int runKind) override {
    calls.push_back({type, width, height, srcRowBytes, dstRowBytes, decimation, runKind, progress,
                     record ? reinterpret_cast<const Record*>(record)->tag() : -1});
    if (during) {
      // Assigning to during from inside the hook would otherwise destroy the running lambda
      // together with its captures.
      const auto hook = during;  // the hook may replace itself
      hook();
    }
    if (result != 1)
      return result;
    // Counts sample bytes only, so row padding is neither read nor written. Source and destination
    // advance by their own strides.
    const int bytes = width * 3 * (type == PS_RGB16 ? 2 : 1);
    for (int y = 0; y < height; ++y) {
      const auto* s = static_cast<const unsigned char*>(src) + static_cast<std::ptrdiff_t>(y) * srcRowBytes;
      auto* d = static_cast<unsigned char*>(dst) + static_cast<std::ptrdiff_t>(y) * dstRowBytes;
      if (type == PS_RGB16) {
        for (int i = 0; i < bytes / 2; ++i) {
          unsigned short v;
          std::memcpy(&v, s + 2 * i, 2);
          // Inverts on a scale whose top is 32768, not 65535: 0 becomes 32768 and 32640 becomes
          // 128. The pattern never exceeds 32640, so the subtraction cannot go negative.
          v = static_cast<unsigned short>(32768 - v);
          std::memcpy(d + 2 * i, &v, 2);
        }
      } else {
        for (int i = 0; i < bytes; ++i)
          d[i] = static_cast<unsigned char>(255 - s[i]);
      }
    }
    return 1;
  }
  bool needsPostProcess() override { return postProcess; }
  // Changes no pixels; it keeps the address and size it was given, so a test can check which part
  // of the view was offered.
  void doPostProcess(unsigned char* first, int bpl, int w, int h) override {
    post.push_back({first, bpl, w, h});
  }
  using ZvImageData::runPreview;

  struct Post {
    unsigned char* first;
    int bpl, w, h;
  };
  int doProcCalls = 0;
  std::vector<ProcCall> calls;
  std::vector<Post> post;
  std::function<void()> during;
  int result = 1;
  bool postProcess = false;
};

// Host image with a recognisable pattern, its plain display copy and the image data.
struct HostImage {
  HostImage(int w, int h, int type) : width(w), height(h), type(type) {
    const int bpp = type == PS_RGB16 ? 6 : 3;
    // The ten extra bytes hold 0xAB, so code that assumes tightly packed rows reads wrong values
    // from the second row on.
    rowBytes = w * bpp + 10;  // padded rows
    host.assign(static_cast<std::size_t>(rowBytes) * h, 0xAB);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
          // The steps per column, row and channel differ, so a shifted or swapped read gives
          // another value: x = 1, y = 0, c = 1 gives 57. sample() repeats this formula and has to
          // change with it.
          const int v = (x * 7 + y * 13 + c * 50) % 256;
          if (type == PS_RGB16) {
            // Scaling by 128 makes a 16-bit image display exactly like the 8-bit one: 57 is stored
            // as 7296 and 7296 / 128 is 57 again.
            const unsigned short s = static_cast<unsigned short>(v * 128);
            std::memcpy(&host[y * rowBytes + x * 6 + 2 * c], &s, 2);
          } else {
            host[y * rowBytes + x * 3 + c] = static_cast<unsigned char>(v);
          }
        }
    display.assign(static_cast<std::size_t>(w) * 4 * h, 0);
    if (type == PS_RGB16)
      rgb16ToQImage(w, h, reinterpret_cast<const unsigned short*>(host.data()), rowBytes, display.data(), w * 4);
    else
      rgb8ToQImage(w, h, host.data(), rowBytes, display.data(), w * 4);
  }
  // Passes raw pointers into the two vectors with different strides: four packed bytes per display
  // pixel, the padded rowBytes for the host samples.
  void attach(ZvImageData& data) {
    data.setImage(width, height, display.data(), width * 4, host.data(), rowBytes, type);
  }
  int sample(int x, int y, int c) const { return (x * 7 + y * 13 + c * 50) % 256; }
  // Display pixel of the plain or inverted host sample.
  QRgb shown(int x, int y, bool inverted) const {
    int v[3];
    for (int c = 0; c < 3; ++c)
      v[c] = inverted ? 255 - sample(x, y, c) : sample(x, y, c);
    // Sixteen-bit inversion needs its own formula because its scale ends at 32768. Sample 10 is
    // stored as 1280, becomes 31488 and shows as 246, where the 8-bit path gives 245. Samples 0
    // and 1 both end at 255.
    if (type == PS_RGB16 && inverted)
      for (int c = 0; c < 3; ++c) {
        const int s = 32768 - sample(x, y, c) * 128;
        v[c] = s < 32640 ? s >> 7 : 255;
      }
    return qRgba(v[0], v[1], v[2], 255);
  }

  int width, height, type, rowBytes;
  std::vector<unsigned char> host, display;
};

using Attached = zvtest::AttachedImageData<HostImage, TestOwner, TestImageData>;

// ---- getInRectData ------------------------------------------------------------------

struct RectCase {
  const char* label;
  int width, height, type;
  int left, top, right, bottom;
  int step;
  // The refused cases with bad corners set this explicitly, because a width computed from those
  // corners could be negative or misleading.
  int outRowBytes;  // 0: just enough
  bool ok;
  int count, rows;
};

class InRectData : public ::testing::TestWithParam<RectCase> {};

TEST_P(InRectData, PointSamplesOrRefuses) {
  const RectCase& c = GetParam();
  HostImage img(c.width, c.height, c.type);
  TestImageData data(nullptr, kRecordSize);
  img.attach(data);
  const int bpp = c.type == PS_RGB16 ? 6 : 3;
  // Keeps the division below valid for the zero and negative steps. The call itself still receives
  // the raw c.step, which is what must be refused.
  const int step = std::max(1, c.step);
  const int rowBytes = c.outRowBytes ? c.outRowBytes : ((c.right - c.left + 1) / step) * bpp;
  // One row more than the image is high, so there is always a byte after the last sampled row to
  // inspect for overruns.
  std::vector<unsigned char> out(static_cast<std::size_t>(std::max(1, rowBytes)) * (c.height + 1), 0x5A);
  // Built from two corners, a QRect includes both, so in an image 100 wide the last valid right is
  // 99 and 100 is already outside.
  const QRect rect(QPoint(c.left, c.top), QPoint(c.right, c.bottom));
  ASSERT_EQ(data.getInRectData(rect, c.step, out.data(), rowBytes), c.ok);
  if (!c.ok) {
    // A refusal must come before any write: not one byte of the filling may change.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned char b) { return b == 0x5A; }));
    return;
  }
  EXPECT_EQ((c.right - c.left + 1) / c.step, c.count);
  EXPECT_EQ((c.bottom - c.top + 1) / c.step, c.rows);
  for (int i = 0; i < c.rows; ++i)
    for (int j = 0; j < c.count; ++j)
      for (int ch = 0; ch < 3; ++ch) {
        // Expects the first pixel of each step, with no averaging, and drops an incomplete step at
        // the end. In step4Sixteen the columns are 1, 5, 9, 13 and 17; rows 2 to 10 give 9 / 4 = 2
        // rows, namely 2 and 6.
        const int x = c.left + j * c.step, y = c.top + i * c.step;
        int got;
        if (c.type == PS_RGB16) {
          unsigned short s;
          std::memcpy(&s, &out[i * rowBytes + j * 6 + 2 * ch], 2);
          got = s / 128;
        } else {
          got = out[i * rowBytes + j * 3 + ch];
        }
        ASSERT_EQ(got, img.sample(x, y, ch)) << "row " << i << " col " << j;
      }
  // Nothing past the last sampled row.
  EXPECT_EQ(out[static_cast<std::size_t>(c.rows) * rowBytes], 0x5A);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InRectData,
    ::testing::Values(RectCase{"whole100x50Step3", 100, 50, PS_RGB8, 0, 0, 99, 49, 3, 0, true, 33, 16},
                      RectCase{"subRectStep2", 40, 30, PS_RGB8, 10, 5, 19, 14, 2, 0, true, 5, 5},
                      RectCase{"step1Sixteen", 20, 10, PS_RGB16, 0, 0, 19, 9, 1, 0, true, 20, 10},
                      RectCase{"step4Sixteen", 21, 11, PS_RGB16, 1, 2, 20, 10, 4, 0, true, 5, 2},
                      RectCase{"paddedOutput", 30, 20, PS_RGB8, 3, 3, 17, 17, 3, 64, true, 5, 5},
                      RectCase{"rightEdgeAtWidth", 100, 50, PS_RGB8, 0, 0, 100, 49, 3, 0, false, 0, 0},
                      RectCase{"bottomEdgeAtHeight", 100, 50, PS_RGB8, 0, 0, 99, 50, 3, 0, false, 0, 0},
                      RectCase{"stepZero", 100, 50, PS_RGB8, 0, 0, 99, 49, 0, 0, false, 0, 0},
                      RectCase{"stepNegative", 100, 50, PS_RGB8, 0, 0, 99, 49, -2, 0, false, 0, 0},
                      RectCase{"leftNegative", 100, 50, PS_RGB8, -1, 0, 99, 49, 1, 400, false, 0, 0},
                      RectCase{"topNegative", 100, 50, PS_RGB8, 0, -3, 99, 49, 1, 400, false, 0, 0},
                      RectCase{"inverted", 100, 50, PS_RGB8, 50, 0, 40, 49, 1, 400, false, 0, 0},
                      RectCase{"outputRowTooShort", 100, 50, PS_RGB8, 0, 0, 99, 49, 1, 299, false, 0, 0}),
    zvtest::ParamName());

// ---- view composition --------------------------------------------------------------

struct ViewCase {
  const char* label;
  int mode;
  QRect rect;
  QSize processed;  // empty: none
  bool expectOverlay;
};

class ViewComposition : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewComposition, OriginalUnderProcessedOverlay) {
  const ViewCase& c = GetParam();
  HostImage img(40, 30, PS_RGB8);
  TestImageData data(nullptr, kRecordSize);
  img.attach(data);
  data.modeChange(data.imageRect(), c.mode);
  // Mark the whole view so that untouched pixels show.
  QImage marked(40, 30, QImage::Format_ARGB32);
  marked.fill(qRgba(1, 2, 3, 255));
  // Writes the marker into the view itself, so a pixel that still has this colour afterwards was
  // not touched by makeViewImage.
  ZvImageData::copyImageRect(marked, const_cast<QImage&>(*data.viewImage()), QRect(0, 0, 40, 30));
  QImage processed;
  if (!c.processed.isEmpty()) {
    processed = QImage(c.processed, QImage::Format_ARGB32);
    processed.fill(qRgba(200, 100, 50, 255));
  }
  // Switched on only now, so that composing during attach and modeChange adds nothing to post and
  // the count below belongs to makeViewImage alone.
  data.postProcess = true;
  data.makeViewImage(c.rect, c.processed.isEmpty() ? nullptr : &processed, true);
  const QRect r = c.rect.normalized() & data.imageRect();
  // The overlay starts at the clipped rectangle's corner and ends at the smaller of the two sizes.
  // In processedSmallerPartial a 6 x 4 result covers x 2 to 7 and y 2 to 5 of a 20 x 20 rectangle;
  // the rest shows the original.
  const QRect over(r.topLeft(), QSize(std::min(r.width(), c.processed.width()), std::min(r.height(), c.processed.height())));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      QRgb expected = qRgba(1, 2, 3, 255);
      if (r.contains(x, y))
        expected = c.expectOverlay && over.contains(x, y) ? qRgba(200, 100, 50, 255) : img.shown(x, y, false);
      ASSERT_EQ(data.viewImage()->pixel(x, y), expected) << x << "," << y;
    }
  // Post-processing happens once per composition, and not at all when clipping leaves nothing.
  ASSERT_EQ(data.post.size(), r.isEmpty() ? 0u : 1u);
  if (!r.isEmpty()) {
    EXPECT_EQ(data.post[0].first, data.viewImage()->constScanLine(r.top()) + 4 * r.left());
    EXPECT_EQ(data.post[0].w, r.width());
    EXPECT_EQ(data.post[0].h, r.height());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewComposition,
    ::testing::Values(ViewCase{"originalIgnoresProcessed", 0, QRect(5, 5, 10, 8), QSize(10, 8), false},
                      ViewCase{"previewOverlays", 1, QRect(5, 5, 10, 8), QSize(10, 8), true},
                      ViewCase{"previewNoProcessed", 1, QRect(5, 5, 10, 8), QSize(), false},
                      ViewCase{"processedLargerBounded", 1, QRect(30, 20, 10, 10), QSize(25, 25), true},
                      ViewCase{"processedSmallerPartial", 1, QRect(2, 2, 20, 20), QSize(6, 4), true},
                      ViewCase{"clippedAtImageEdge", 1, QRect(35, 25, 20, 20), QSize(20, 20), true},
                      ViewCase{"outsideImage", 1, QRect(50, 50, 5, 5), QSize(5, 5), true}),
    zvtest::ParamName());

// ---- view modes and the cached preview ----------------------------------------------

struct ModeCase {
  const char* label;
  // Each string is replayed from the state after attach, which is Preview and stale. That is why a
  // lone v is no change of mode and runs nothing, while ov runs once.
  const char* ops;  // o: original, v: preview, m: pan (new region), n: small movement
  int runs;
  bool stale;
};

class PreviewCache : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PreviewCache, RecomputesOnlyWhenStale) {
  const ModeCase& c = GetParam();
  Attached a(HostImage(60, 40, PS_RGB8), TestOwner(), kRecordSize);
  auto& [img, owner, data] = a;
  const QRect region(10, 10, 30, 20);
  data.setInRectDec(region, 1);
  for (const char* op = c.ops; *op; ++op) {
    switch (*op) {
      case 'o': data.modeChange(region, ZvImageData::Original); break;
      case 'v': data.modeChange(region, ZvImageData::Preview); break;
      case 'm': data.setInRectDec(region.translated(2, 1), 1); break;
      // After a pan in original mode this keeps the existing result usable: ovomv needs two runs,
      // ovomnv one. Before any run there is no result to keep, so onv still runs.
      case 'n': data.setNeedsUpd(); break;
    }
  }
  EXPECT_EQ(data.doProcCalls, c.runs);
  EXPECT_EQ(data.isStale(), c.stale);
  // Strings that end in original mode or never ran have no processed pixel to compare.
  if (data.viewMode() == ZvImageData::Preview && data.processedImage()) {
    const QRect r = data.processingRegion();
    EXPECT_EQ(data.viewImage()->pixel(r.left(), r.top()), img.shown(r.left(), r.top(), true));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewCache,
                         ::testing::Values(ModeCase{"samePreviewNothing", "v", 0, true},
                                           ModeCase{"firstPreviewRuns", "ov", 1, false},
                                           ModeCase{"switchBackReuses", "ovov", 1, false},
                                           ModeCase{"panInOriginalReprocesses", "ovomv", 2, false},
                                           ModeCase{"smallMovementKeepsCache", "ovomnv", 1, false},
                                           ModeCase{"panInPreviewNotStale", "ovm", 1, false},
                                           ModeCase{"originalTwiceNothing", "oo", 0, true},
                                           ModeCase{"smallMovementBeforeAnyRunStillRuns", "onv", 1, false}),
                         zvtest::ParamName());

TEST(PreviewModes, SameModeEmitsNothingAndSwitchEmitsOnce) {
  Attached a(HostImage(20, 10, PS_RGB8), TestOwner(), kRecordSize);
  auto& [img, owner, data] = a;
  data.setInRectDec(data.imageRect(), 1);
  QSignalSpy spy(&data, &ZvImageData::updateView);
  data.modeChange(data.imageRect(), ZvImageData::Preview);
  // Preview is already the mode after attach, so this request changes nothing and must stay
  // silent.
  EXPECT_EQ(spy.count(), 0);
  data.modeChange(QRect(1, 1, 5, 5), ZvImageData::Original);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toRect(), QRect(1, 1, 5, 5));
}

TEST(PreviewModes, NullRectangleRefreshesTheWholeImage) {
  HostImage img(30, 20, PS_RGB8);
  TestOwner owner;
  owner.current.setTag(77);
  TestImageData data(&owner, kRecordSize);
  img.attach(data);
  QSignalSpy spy(&data, &ZvImageData::updateView);
  // A null rectangle stands for the whole image, both for the region processed and for the area
  // reported to the view. The run takes its record from the owner, hence tag 77.
  data.requestUpdate(QRect());
  EXPECT_EQ(data.processingRegion(), QRect(0, 0, 30, 20));
  ASSERT_EQ(data.calls.size(), 1u);
  EXPECT_EQ(data.calls[0].tag, 77);
  ASSERT_FALSE(spy.isEmpty());
  EXPECT_EQ(spy.last().at(0).toRect(), QRect(0, 0, 30, 20));
  data.modeChange(QRect(), ZvImageData::Original);
  data.requestUpdate(QRect());  // original mode: no run, whole image shown
  EXPECT_EQ(data.calls.size(), 1u);
  EXPECT_EQ(data.viewImage()->pixel(29, 19), img.shown(29, 19, false));
}

// ---- history requests --------------------------------------------------------------

TEST(HistoryRequests, UndoRedoRunAndApplyTheRecords) {
  Attached a(HostImage(16, 8, PS_RGB8), TestOwner(), kRecordSize);
  auto& [img, owner, data] = a;
  data.setInRectDec(data.imageRect(), 1);
  QSignalSpy spy(&data, &ZvImageData::historyStatusChange);
  struct Step {
    int cmd;
    int setTag;  // owner's record before the request (-1 keep)
    int status;
    int lastRunTag;  // -1: no run
  };
  // In this table command 1 stores the owner's record, 2 steps back and 3 steps forward; status
  // adds 1 when a step back is possible and 2 when a step forward is. After 10, 11 and 12 are
  // stored, stepping back to 11 gives 3 and to 10 gives 2. Storing 13 while at 11 discards 12, so
  // the last forward request runs nothing.
  const Step steps[] = {{1, 10, 0, -1}, {2, -1, 0, -1}, {1, 11, 1, -1}, {1, 12, 1, -1}, {2, -1, 3, 11},
                        {2, -1, 2, 10}, {2, -1, 2, -1}, {3, -1, 3, 11}, {9, -1, 3, -1}, {1, 13, 1, -1},
                        {3, -1, 1, -1}};
  for (const Step& s : steps) {
    if (s.setTag >= 0)
      owner.current.setTag(s.setTag);
    const std::size_t runsBefore = data.calls.size();
    data.historyRequest(s.cmd);
    ASSERT_FALSE(spy.isEmpty());
    EXPECT_EQ(spy.last().at(0).toInt(), s.status) << "cmd " << s.cmd;
    if (s.lastRunTag < 0) {
      EXPECT_EQ(data.calls.size(), runsBefore);
    } else {
      ASSERT_EQ(data.calls.size(), runsBefore + 1);
      EXPECT_EQ(data.calls.back().tag, s.lastRunTag);
      EXPECT_EQ(owner.applied.back(), s.lastRunTag);
    }
  }
  // Every request reports its status exactly once, including the unknown command 9 and those with
  // nowhere to go.
  EXPECT_EQ(spy.count(), static_cast<int>(std::size(steps)));
}

// ---- the shared preview run --------------------------------------------------------

struct RunCase {
  const char* label;
  int width, height, type;
  QRect region;
  int decimation;
  // Row bytes are the packed row rounded up to a multiple of 16: 150 pixels of 3 bytes make 450,
  // hence 464. The run kind is 0 at decimation 1 and 1 above it. A region one pixel high would
  // have 1 / 2 = 0 rows, so it runs at decimation 1.
  int engineWidth, engineHeight, rowBytes, usedDecimation, runKind;
};

class PreviewRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(PreviewRun, SizesTheEngineJobAndShowsTheResult) {
  const RunCase& c = GetParam();
  Attached a(HostImage(c.width, c.height, c.type), TestOwner(), kRecordSize);
  auto& [img, owner, data] = a;
  data.setInRectDec(c.region, c.decimation);
  QSignalSpy spy(&data, &ZvImageData::updateView);
  data.runPreview(owner.currentParams(), "zvTestProc Error");
  ASSERT_EQ(data.calls.size(), 1u);
  const ProcCall& call = data.calls[0];
  EXPECT_EQ(call.width, c.engineWidth);
  EXPECT_EQ(call.height, c.engineHeight);
  EXPECT_EQ(call.srcRowBytes, c.rowBytes);
  EXPECT_EQ(call.dstRowBytes, c.rowBytes);
  EXPECT_EQ(call.decimation, c.usedDecimation);
  EXPECT_EQ(call.runKind, c.runKind);
  EXPECT_TRUE(call.progress);
  EXPECT_EQ(owner.status, "processing...");
  const QRect r = c.region & data.imageRect();
  ASSERT_NE(data.processedImage(), nullptr);
  // The decimated result is enlarged again to the clipped region's full size, so it can be laid
  // over the view without further scaling.
  EXPECT_EQ(data.processedImage()->size(), r.size());
  EXPECT_FALSE(data.isStale());
  EXPECT_FALSE(data.isBusy());
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toRect(), r);
  // Top-left pixel is the processed sample of the region's corner; the far corner comes
  // from the last sampled source pixel.
  EXPECT_EQ(data.viewImage()->pixel(r.left(), r.top()), img.shown(r.left(), r.top(), true));
  // For dec2Of301x201 the last sampled column is 5 + 149 * 2 = 303, although the region ends at
  // 305. The corner pixel therefore repeats sample 303.
  const int lastX = r.left() + (c.engineWidth - 1) * c.usedDecimation;
  const int lastY = r.top() + (c.engineHeight - 1) * c.usedDecimation;
  EXPECT_EQ(data.viewImage()->pixel(r.right(), r.bottom()), img.shown(lastX, lastY, true));
  // Outside the region the original stays.
  if (r.left() > 0) {
    EXPECT_EQ(data.viewImage()->pixel(r.left() - 1, r.top()), img.shown(r.left() - 1, r.top(), false));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewRun,
    ::testing::Values(RunCase{"dec2Of301x201", 320, 240, PS_RGB8, QRect(5, 7, 301, 201), 2, 150, 100, 464, 2, 1},
                      RunCase{"dec1FullQuality", 40, 30, PS_RGB8, QRect(0, 0, 40, 30), 1, 40, 30, 128, 1, 0},
                      RunCase{"sixteenBit", 50, 20, PS_RGB16, QRect(3, 2, 7, 9), 2, 3, 4, 32, 2, 1},
                      RunCase{"thinnerThanDecimationRunsAtOne", 60, 40, PS_RGB8, QRect(10, 10, 30, 1), 2, 30, 1, 96, 1, 0},
                      RunCase{"regionClippedToImage", 40, 30, PS_RGB8, QRect(30, 20, 30, 30), 3, 3, 3, 16, 3, 1}),
    zvtest::ParamName());

TEST(PreviewRunFailures, BusyFlagIsReleasedOnEveryPath) {
  Attached a(HostImage(30, 20, PS_RGB8), TestOwner(), kRecordSize);
  auto& [img, owner, data] = a;
  data.setInRectDec(data.imageRect(), 1);

  // A failing result becomes a ZvTextError with the text given to runPreview. The preview stays
  // stale, so a later request tries again.
  data.result = -2;  // engine failure
  try {
    data.runPreview(owner.currentParams(), "zvTestProc Error");
    FAIL() << "no failure";
  } catch (const ZvTextError& e) {
    EXPECT_STREQ(e.what(), "zvTestProc Error");
  }
  EXPECT_FALSE(data.isBusy());
  EXPECT_TRUE(data.isStale());

  data.result = 1;
  // An exception that is not a ZvTextError passes through unchanged, and the busy flag has to be
  // released while it unwinds.
  data.during = [] { throw 102; };  // the engine lets an integer escape
  EXPECT_THROW(data.runPreview(owner.currentParams(), "zvTestProc Error"), int);
  EXPECT_FALSE(data.isBusy());

  data.during = {};
  data.setInRectDec(data.imageRect(), 0);  // no usable decimation
  EXPECT_THROW(data.runPreview(owner.currentParams(), "zvTestProc Error"), ZvTextError);
  EXPECT_FALSE(data.isBusy());

  // An empty intersection is not an error: the run returns quietly without reaching the engine
  // and, having produced nothing, leaves the preview stale.
  data.setInRectDec(QRect(40, 5, 10, 10), 1);  // outside the image: nothing to run
  const std::size_t runs = data.calls.size();
  EXPECT_NO_THROW(data.runPreview(owner.currentParams(), "zvTestProc Error"));
  EXPECT_EQ(data.calls.size(), runs);
  EXPECT_TRUE(data.isStale());

  // A normal run after all these failures shows that none of them left the object blocked.
  data.setInRectDec(data.imageRect(), 1);
  data.runPreview(owner.currentParams(), "zvTestProc Error");
  EXPECT_FALSE(data.isStale());
}

TEST(PreviewRunFailures, NestedRunIsBlocked) {
  Attached a(HostImage(30, 20, PS_RGB8), TestOwner(), kRecordSize);
  auto& [img, owner, data] = a;
  data.setInRectDec(data.imageRect(), 1);
  bool wasBusy = false;
  data.during = [&] {
    wasBusy = data.isBusy();
    // Cleared before the nested call, so the hook could not recurse even if that call did reach
    // the engine.
    data.during = {};
    data.doProc(owner.currentParams());  // as a paint-time slot would
  };
  data.doProc(owner.currentParams());
  EXPECT_TRUE(wasBusy);
  // Both calls entered doProc but one reached the engine; the nested one returned without
  // throwing.
  EXPECT_EQ(data.doProcCalls, 2);
  EXPECT_EQ(data.calls.size(), 1u);
  EXPECT_FALSE(data.isBusy());
}

// ---- set-up -------------------------------------------------------------------------

TEST(ImageSetUp, RefusesWhatItCannotShow) {
  HostImage img(10, 10, PS_RGB8);
  TestImageData data(nullptr, kRecordSize);
  const struct {
    // Several entries miss a minimum by one byte for ten pixels: 39 against 10 * 4 display bytes,
    // 29 against 10 * 3 and 59 against 10 * 6 host bytes. Type 5 is refused although its row is
    // long enough.
    int w, h, bpl, hostRowBytes, type;
  } bad[] = {{0, 10, 40, 30, 1}, {10, -1, 40, 30, 1}, {10, 10, 39, 30, 1}, {10, 10, 40, 29, 1}, {10, 10, 40, 60, 5},
             {10, 10, 40, 59, 3}};
  for (const auto& b : bad)
    EXPECT_THROW(data.setImage(b.w, b.h, img.display.data(), b.bpl, img.host.data(), b.hostRowBytes, b.type),
                 ZvTextError);
  // A refused image must not leave a half-built state; the history appears only once setImage
  // succeeds.
  EXPECT_EQ(data.history(), nullptr);
  img.attach(data);
  ASSERT_NE(data.history(), nullptr);
  EXPECT_EQ(data.history()->capacity(), 1000);
  EXPECT_EQ(data.history()->recordSize(), kRecordSize);
  EXPECT_EQ(data.roi(), QRect(0, 0, 10, 10));
  EXPECT_EQ(data.viewMode(), ZvImageData::Preview);
  EXPECT_TRUE(data.isStale());
  EXPECT_EQ(data.viewImage()->pixel(9, 9), img.shown(9, 9, false));
  // The region is clipped to the image: x from -5 to 94 becomes 0 to 9, and y from 5 to 104
  // becomes 5 to 9.
  data.setRoi(QRect(-5, 5, 100, 100));
  EXPECT_EQ(data.roi(), QRect(0, 5, 10, 5));
}

TEST(ImageSetUp, DisplayConversionGoesThroughTheEngine) {
  Attached a(HostImage(12, 6, PS_RGB16), TestOwner(), kRecordSize);
  auto& [img, owner, data] = a;
  // Wipes the copy HostImage made itself, so the pixel checked below can only come from the
  // conversion in setup().
  std::fill(img.display.begin(), img.display.end(), 0);
  ZvImProc holder(testEngineSpec());
  // Clears the counters first, so the single iccCalls belongs to setup().
  resetTestEngine();
  data.setup();
  EXPECT_EQ(testEngineState().iccCalls, 1);
  EXPECT_EQ(data.displayImage()->pixel(11, 5), img.shown(11, 5, false));
}

struct ThumbCase {
  int width, height, factor;
  QSize size;
};

class Thumbnails : public ::testing::TestWithParam<ThumbCase> {};

TEST_P(Thumbnails, ScaledByTheFactor) {
  const ThumbCase& c = GetParam();
  HostImage img(c.width, c.height, PS_RGB8);
  TestImageData data(nullptr, kRecordSize);
  img.attach(data);
  // A local copy, so nothing done through the pointer can alter the shared test parameter.
  int factor = c.factor;
  auto thumb = data.makeThumbImage(240, 161, 0, &factor);
  ASSERT_TRUE(thumb);
  EXPECT_EQ(thumb->size(), c.size);
}

// For 400 x 300 at factor 8 the height is 300 / 8 = 37, and keeping the proportions makes the
// width 37 * 400 / 300 = 49 rather than 50. Factor 0 acts like 1, and a tiny image still yields
// one pixel instead of an empty thumbnail.
INSTANTIATE_TEST_SUITE_P(Cases, Thumbnails,
                         ::testing::Values(ThumbCase{400, 300, 8, QSize(49, 37)}, ThumbCase{80, 60, 1, QSize(80, 60)},
                                           ThumbCase{80, 60, 0, QSize(80, 60)}, ThumbCase{5, 3, 8, QSize(1, 1)}),
                         zvtest::ParamName());

}  // namespace
