// Engine holder: loading by base name, the failure texts, optional exports and the
// start-up message, the callbacks and the profiles handed to the display conversion.
#include "ui/zv_improc.h"

#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "qt_test_env.h"
#include "tests/support/param_names.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_errors.h"

namespace {

// Exercises the engine holder against test libraries, from loading to a full engine run. The load
// and report tests start from testEngineSpec(), change a field or two and expect either resolved
// exports or one exact failure text. The profile and run tests call the engine through the
// holder's function pointers and then read testEngineState(), the record the test engine keeps.
// That record is shared, so resetTestEngine() has to come directly before the call being checked.
// RecordingOwner takes the window's place and collects the progress reports.
struct LoadCase {
  const char* label;
  const char* baseName;
  std::vector<const char*> exports;  // empty: the adjustment exports
  const char* error;                 // null: loads
};

class EngineLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(EngineLoad, LoadsOrNamesTheFailure) {
  const LoadCase& c = GetParam();
  ZvEngineSpec spec = testEngineSpec();
  spec.baseName = c.baseName;
  // An empty list keeps the exports testEngineSpec() already asks for. A non-empty one replaces
  // them entirely, so a library can also load without the adjustment functions being requested.
  if (!c.exports.empty()) {
    spec.exports.clear();
    for (const char* name : c.exports)
      spec.exports << name;
  }
  if (!c.error) {
    ZvImProc holder(spec);
    // While a holder lives, instance() returns that very object, so two holders should not overlap
    // in one test.
    EXPECT_EQ(ZvImProc::instance(), &holder);
    EXPECT_NE(holder.PSImageICC2QImage, nullptr);
    for (const QString& name : spec.exports)
      EXPECT_NE(holder.resolved(name.toLatin1().constData()), nullptr) << name.toStdString();
    // A name that was never requested answers null instead of being looked up on demand.
    EXPECT_EQ(holder.resolved("zvNotAsked"), nullptr);
    return;
  }
  // The constructor reports failure by throwing, so reaching FAIL() means that a library loaded
  // which should not have.
  try {
    ZvImProc holder(spec);
    FAIL() << "loaded";
  } catch (const ZvTextError& e) {
    // The text names the first missing export in list order: with zvBrivoRgb4 present and both
    // zvNoSuch and zvAlsoMissing absent, only zvNoSuch appears.
    EXPECT_STREQ(e.what(), c.error);
  }
  // A constructor that throws must leave no instance behind, or later callers would get a pointer
  // to an object that never came to exist.
  EXPECT_EQ(ZvImProc::instance(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineLoad,
    ::testing::Values(LoadCase{"complete", "zvuitestengine", {}, nullptr},
                      LoadCase{"noNoiseEstimate", "zvuitestengine_nonoise", {}, "Failed to get zvHushelEstNoise function!"},
                      LoadCase{"missingLibrary", "zvnosuchengine", {}, "cannot load image processing engine"},
                      LoadCase{"emptyName", "", {}, "cannot load image processing engine"},
                      LoadCase{"firstMissingNamed", "zvuitestengine", {"zvBrivoRgb4", "zvNoSuch", "zvAlsoMissing"},
                               "Failed to get zvNoSuch function!"},
                      LoadCase{"otherProductExports", "zvuitestengine", {"PSImage2QImage", "PSImageICC2QImage"}, nullptr}),
    zvtest::ParamName());

// An optional export is resolved when the library has it and left out, without a
// failure, when it has not.
TEST(EngineLoad, OptionalExportsResolveWhenPresentAndAreNullOtherwise) {
  ZvEngineSpec spec = testEngineSpec();
  // One absent and one present name share the list, which shows that a miss does not stop the
  // lookup of the names after it.
  spec.optionalExports = {QStringLiteral("zvNoSuch"), QStringLiteral("PSImage2QImage")};
  ZvImProc holder(spec);
  EXPECT_EQ(holder.resolved("zvNoSuch"), nullptr);
  EXPECT_NE(holder.resolved("PSImage2QImage"), nullptr);
  EXPECT_NE(holder.resolved("zvBrivoRgb4"), nullptr);
}

TEST(EngineLoad, DefaultSearchFindsTheLibraryInTheProgramFolder) {
  // The default search can only succeed here if the test program sits in the same folder as the
  // test library, so that is checked first.
  ASSERT_EQ(QCoreApplication::applicationDirPath(), testEngineFolder());
  ZvEngineSpec spec = testEngineSpec();
  // With no folders listed, the holder has to fall back on its own search.
  spec.searchFolders.clear();
  ZvImProc holder(spec);
  EXPECT_TRUE(holder.libraryFile().startsWith(testEngineFolder())) << holder.libraryFile().toStdString();
}

// An expected exit code of 0 goes with a returned holder and no box; -2 goes with a null holder
// and exactly one box.
struct ReportCase {
  const char* label;
  const char* baseName;
  int exitCode;
  int boxes;
};

class EngineReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(EngineReport, ShowsTheStartUpMessageAndExitCode) {
  const ReportCase& c = GetParam();
  std::vector<zvui::BoxRequest> boxes;
  // The replacement answers Ok at once, so no real message box blocks the run. It captures the
  // local vector by reference, which is why the previous handler is put back before the test ends.
  auto previous = zvui::setBoxHandler([&](const zvui::BoxRequest& r) {
    boxes.push_back(r);
    return QMessageBox::Ok;
  });
  ZvEngineSpec spec = testEngineSpec();
  spec.baseName = c.baseName;
  // The odd starting value shows that the function writes the code on success too: if it left the
  // variable alone, the "loads" case would see 12345 instead of 0.
  int exitCode = 12345;
  auto holder = loadEngineOrReport(spec, "Brivo", &exitCode);
  zvui::setBoxHandler(previous);
  EXPECT_EQ(exitCode, c.exitCode);
  EXPECT_EQ(holder == nullptr, c.exitCode != 0);
  // This has to stop the test on a mismatch, because boxes[0] is read next.
  ASSERT_EQ(static_cast<int>(boxes.size()), c.boxes);
  if (c.boxes) {
    EXPECT_EQ(boxes[0].kind, zvui::BoxKind::Critical);
    EXPECT_EQ(boxes[0].parent, nullptr);
    EXPECT_EQ(boxes[0].title, "Brivo");
    EXPECT_EQ(boxes[0].text, "Cannot load processing engine. Plug-in will terminate.");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineReport,
                         ::testing::Values(ReportCase{"loads", "zvuitestengine", 0, 0},
                                           ReportCase{"missingFunction", "zvuitestengine_nonoise", -2, 1},
                                           ReportCase{"missingLibrary", "zvnosuchengine", -2, 1}),
                         zvtest::ParamName());

// Only showProgress does any work: it appends each (done, total) pair in order of arrival. The
// other overrides are the least the interface needs, with null for the parameters and the widget.
class RecordingOwner : public ZvOwner {
public:
  const piParam* currentParams() const override { return nullptr; }
  void setParams(const piParam*) override {}
  void showProgress(int done, int total) override { reports.push_back({done, total}); }
  QWidget* ownerWidget() override { return nullptr; }
  std::vector<std::pair<int, int>> reports;
};

TEST(EngineCallbacks, ProgressReachesTheWindowAndNeverCancels) {
  RecordingOwner owner;
  // The owner travels through the engine's untyped user pointer, so it has to be wrapped by
  // progressUser() for progressProc to find it again. The answer 1 lets the engine carry on.
  EXPECT_EQ(progressProc(3, 10, progressUser(&owner)), 1);
  EXPECT_EQ(progressProc(10, 10, progressUser(&owner)), 1);
  // Without a user pointer the callback still answers 1 but has nobody to tell, hence two recorded
  // reports after three calls.
  EXPECT_EQ(progressProc(1, 2, nullptr), 1);
  ASSERT_EQ(owner.reports.size(), 2u);
  EXPECT_EQ(owner.reports[0], std::make_pair(3, 10));
  EXPECT_EQ(owner.reports[1], std::make_pair(10, 10));
  void* block = memAllocProc(64, &owner);
  ASSERT_NE(block, nullptr);
  memFreeProc(block, &owner);
  // Freeing null must do nothing, even without a user pointer.
  memFreeProc(nullptr, nullptr);
}

// The expected sizes are what the test engine should receive, where 0 means that no profile was
// passed on that side.
struct ProfileCase {
  const char* label;
  int sourceSize;     // 0: no document profile
  int monitorBytes;   // -1: no ZV_MONITOR_ICC; 0: points at a missing file
  int expectSrc;
  int expectDst;
};

class DisplayProfiles : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(DisplayProfiles, ReachTheConversion) {
  const ProfileCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // qgetenv gives a null array for an unset variable and an empty one for a variable set to
  // nothing. The restore step further down relies on that difference.
  const QByteArray oldEnv = qgetenv("ZV_MONITOR_ICC");
  if (c.monitorBytes < 0) {
    qunsetenv("ZV_MONITOR_ICC");
  } else {
    const QString path = dir.filePath("monitor.icc");
    if (c.monitorBytes > 0) {
      // The file object ends with this block, which flushes and closes it before the holder is
      // created and can read the path.
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(c.monitorBytes, 'p'));
    }
    qputenv("ZV_MONITOR_ICC", path.toLocal8Bit());
  }
  ZvImProc holder(testEngineSpec());
  // At least one byte is allocated even for size 0, though the call below then passes null instead
  // of the buffer.
  std::vector<unsigned char> source(static_cast<std::size_t>(std::max(1, c.sourceSize)), 's');
  holder.setSourceProfile(c.sourceSize > 0 ? source.data() : nullptr, c.sourceSize);
  unsigned char pixels[3 * 2] = {10, 20, 30, 40, 50, 60};
  PSImage image{};
  image.type = PS_RGB8;
  image.data = pixels;
  image.rowBytes = 6;
  image.width = 2;
  image.height = 1;
  unsigned char bits[8] = {};
  // Clearing the record here makes the later count of one call refer to this conversion alone.
  resetTestEngine();
  EXPECT_EQ(holder.PS2QImage(nullptr, &image, bits, 8, 2, 1, 1.0f), 1);
  // The environment belongs to the whole process, so the earlier state is put back for the tests
  // that follow.
  if (oldEnv.isNull())
    qunsetenv("ZV_MONITOR_ICC");
  else
    qputenv("ZV_MONITOR_ICC", oldEnv);
  // The profile-aware export is called once in every case, even in "none", where both sizes are 0.
  EXPECT_EQ(testEngineState().iccCalls, 1);
  EXPECT_EQ(testEngineState().lastSrcSize, c.expectSrc);
  EXPECT_EQ(testEngineState().lastDstSize, c.expectDst);
  // A path to a file that does not exist counts as no monitor profile: the size is 0 and the
  // conversion still succeeds.
  EXPECT_EQ(holder.monitorProfile().size(), c.expectDst);
  // Each RGB triple comes out as blue, green, red and an opaque 255, so 10, 20, 30 becomes 30, 20,
  // 10, 255.
  const unsigned char expected[8] = {30, 20, 10, 255, 60, 50, 40, 255};
  EXPECT_EQ(0, std::memcmp(bits, expected, 8));
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayProfiles,
                         ::testing::Values(ProfileCase{"none", 0, -1, 0, 0},
                                           ProfileCase{"documentOnly", 700, -1, 700, 0},
                                           ProfileCase{"monitorFile", 0, 3000, 0, 3000},
                                           ProfileCase{"both", 128, 560, 128, 560},
                                           ProfileCase{"missingMonitorFile", 128, 0, 128, 0}),
                         zvtest::ParamName());

}  // namespace

namespace {

struct RunCase {
  const char* label;
  int type;
  int width, height;
  bool withProgress;
};

class EngineRun : public ::testing::TestWithParam<RunCase> {};

// A job built the way the programs build it reaches the engine with the holder's
// callbacks; progress arrives at the window.
TEST_P(EngineRun, JobAndCallbacksReachTheEngine) {
  const RunCase& c = GetParam();
  ZvImProc holder(testEngineSpec());
  ASSERT_NE(holder.zvBrivoRgb4, nullptr);
  ASSERT_NE(holder.zvHushelEstNoise, nullptr);
  const int bpp = c.type == PS_RGB16 ? 6 : 3;
  // Rows are padded to the next multiple of 16 above the pixel bytes: 17 pixels of 3 bytes are 51,
  // giving 64, and 4 pixels are 12, giving 16. An exact multiple would gain another 16.
  const int rowBytes = (bpp * c.width / 16 + 1) * 16;
  std::vector<unsigned char> src(static_cast<std::size_t>(rowBytes) * c.height, 40);
  // The destination starts as zeros, so a non-zero first byte at the end proves that the engine
  // wrote to it.
  std::vector<unsigned char> dst(static_cast<std::size_t>(rowBytes) * (c.height + 1), 0);
  RecordingOwner owner;
  PSJob job{};
  job.type = c.type;
  job.src = src.data();
  job.srcRowBytes = rowBytes;
  job.dst = dst.data();
  job.dstRowBytes = rowBytes;
  job.width = c.width;
  job.height = c.height;
  job.decimation = 2;
  job.alloc = memAllocProc;
  job.free = memFreeProc;
  job.progress = c.withProgress ? progressProc : nullptr;
  job.user = progressUser(&owner);
  float noise[6];
  ASSERT_EQ(holder.zvHushelEstNoise(src.data(), c.type, rowBytes, c.width, c.height, noise), 1);
  // The reset follows the noise estimate, so the record describes the main run only.
  resetTestEngine();
  const int rc = holder.zvBrivoRgb4(&job, 1, 0.1f, 8.f, 0.3f, 0.4f, 0.05f, 0.06f, 0.15f, 25.f, 1.f, 1.f, 1.f, 0.f, 8.f,
                                    1.f, 1.f, 0.01f, 0.5f, noise, 0.25f, 0.f, 1);
  EXPECT_EQ(rc, 1);
  const ZvTestEngineCall& call = testEngineState();
  EXPECT_EQ(call.calls, 1);
  EXPECT_EQ(call.job.width, c.width);
  EXPECT_EQ(call.job.decimation, 2);
  EXPECT_EQ(call.job.alloc, &memAllocProc);
  EXPECT_FLOAT_EQ(call.args[0], 0.1f);
  // Index 16 is the last of the 17 floats before the noise pointer. Checking it together with
  // index 0 would reveal an argument lost or shifted in between.
  EXPECT_FLOAT_EQ(call.args[16], 0.5f);
  // This compares addresses, not the six values: the engine must get the caller's own array.
  EXPECT_EQ(call.noise, noise);
  EXPECT_FLOAT_EQ(call.restore, 0.25f);
  EXPECT_EQ(call.useHushel, 1);
  // The test engine reports once more than there are rows, so 5 rows give 6 reports, the last
  // being (5, 5). With a null callback nothing may arrive.
  EXPECT_EQ(static_cast<int>(owner.reports.size()), c.withProgress ? c.height + 1 : 0);
  if (c.withProgress) {
    EXPECT_EQ(owner.reports.back(), std::make_pair(c.height, c.height));
  }
  EXPECT_NE(dst[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineRun,
                         ::testing::Values(RunCase{"eightBitWithProgress", PS_RGB8, 17, 5, true},
                                           RunCase{"sixteenBitWithProgress", PS_RGB16, 9, 3, true},
                                           RunCase{"noProgress", PS_RGB8, 4, 4, false}),
                         zvtest::ParamName());

}  // namespace
