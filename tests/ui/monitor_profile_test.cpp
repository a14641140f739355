// Monitor profile lookup from an explicit file: sizes accepted and refused.
#include "tests/support/param_names.h"
#include "ui/monitor_profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes a file of a chosen size into a temporary folder, or none at all, and loads it in two
// ways: by path with readProfileFile, and through the ZV_MONITOR_ICC variable with
// getMonitorProfile. Both must agree, so a refused size gives no bytes and a count of 0, never a
// shortened profile. The environment belongs to the whole process, so the tests that change the
// variable put its earlier state back.
struct FileCase {
  const char* label;
  qint64 size;  // -1: no file
  bool accepted;
};

class ProfileFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ProfileFile, IsReadWholeOrIgnored) {
  const FileCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("display.icc");
  if (c.size >= 0) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    if (c.size <= 4096)
      f.write(QByteArray(static_cast<int>(c.size), 'q'));
    else
      ASSERT_TRUE(f.resize(c.size));  // sparse: cheap even when large
  }
  const QByteArray bytes = readProfileFile(path);
  EXPECT_EQ(bytes.size(), c.accepted ? c.size : 0);

  const QByteArray oldEnv = qgetenv("ZV_MONITOR_ICC");
  qputenv("ZV_MONITOR_ICC", path.toLocal8Bit());
  // Starts with content, so a refused file must also clear the output and not just return 0.
  QByteArray out("left over");
  const int count = getMonitorProfile(nullptr, &out);
  // A null array means the variable was not set before, so it is removed again, not left set to
  // nothing.
  if (oldEnv.isNull())
    qunsetenv("ZV_MONITOR_ICC");
  else
    qputenv("ZV_MONITOR_ICC", oldEnv);
  EXPECT_EQ(count, c.accepted ? static_cast<int>(c.size) : 0);
  EXPECT_EQ(out.size(), count);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFile,
                         ::testing::Values(FileCase{"missing", -1, false}, FileCase{"empty", 0, false},
                                           FileCase{"small", 3144, true},
                                           FileCase{"atLimit", kMaxMonitorProfileBytes, true},
                                           FileCase{"overLimit", kMaxMonitorProfileBytes + 1, false}),
                         zvtest::ParamName());

TEST(MonitorProfile, NoOutputNoProfile) { EXPECT_EQ(getMonitorProfile(nullptr, nullptr), 0); }

TEST(MonitorProfile, OffscreenWithoutOverrideHasNone) {
  const QByteArray oldEnv = qgetenv("ZV_MONITOR_ICC");
  qunsetenv("ZV_MONITOR_ICC");
  QByteArray out("x");
  EXPECT_EQ(getMonitorProfile(nullptr, &out), 0);
  EXPECT_TRUE(out.isEmpty());
  if (!oldEnv.isNull())
    qputenv("ZV_MONITOR_ICC", oldEnv);
}

}  // namespace
