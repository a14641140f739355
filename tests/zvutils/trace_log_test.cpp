// The logging trace back-end: entries byte for byte with their numbers, the mask bits,
// the folder kept or refused, one counter for entries and dumps, concurrent entries
// numbered distinctly, and PGM/PPM dumps as an image reader sees them.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "zvutils/trace.h"

namespace {

// Binary mode keeps line ends and dump bytes as they were written. A file that cannot be opened
// gives an empty string, which lets a test compare with "" to show that no log exists.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds the path of a dump from its number, padded to four digits: number 12 with pgm gives
// /img_0012.pgm after the folder.
std::string entryName(const std::string& folder, int n, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "/img_%04d.%s", n, extension);
  return folder + name;
}

class TraceLog : public ::testing::Test {
protected:
  // Mask and folder belong to the process, not to the test, so tracing is switched off here for
  // the tests that follow. TearDown runs before the folder member is destroyed, so by then the
  // trace has been given another folder.
  void TearDown() override { setTrace(0, "/tmp/"); }
  zvtest::TempFolder folder;
  std::string log() const { return fileText(folder.path + "/zvtrace_log.txt"); }
};

// setTrace itself logs two entries when entries are switched on, numbered n and n + 1. A test that
// reads the counter after setTrace therefore passes that value minus 2.
std::string setTraceEntries(int n, const std::string& logPath, int mask) {
  return "<<<<" + std::to_string(n) + ": setTrace - traceFile: \n -- " + logPath + " \n>>>>\n" + "<<<<" +
         std::to_string(n + 1) + ": setTrace - traceMask:  " + std::to_string(mask) + " \n>>>>\n";
}

// As the first trace calls of a process (a child process of its own): numbers from 0.
TEST(TraceLogFirstCalls, SetTraceThenAnEntryNumberedTwo) {
  // This style runs the test program again for the child, so the child's counter starts at 0 even
  // if tests before this one have used numbers.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  zvtest::TempFolder folder;
  // The child leaves through std::_Exit, which runs no destructors, so it has to remove its own
  // folder; the log must be read before that. The exit code is the only result the parent sees, so
  // all the checks are folded into it.
  EXPECT_EXIT(
      {
        const int written = setTrace(1, folder.path.c_str());
        const int entry = dllTraceInt("T", 7);
        const std::string path = folder.path + "/zvtrace_log.txt";
        const bool exact = fileText(path) == setTraceEntries(0, path, 1) + "<<<<2: T 7 \n>>>>\n";
        std::error_code error;
        std::filesystem::remove_all(folder.path, error);
        std::_Exit(written == 1 && entry == 1 && exact ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(TraceLog, EntriesAreWrittenExactly) {
  ASSERT_EQ(setTrace(1, folder.path.c_str()), 1);
  // Read after setTrace, so this is the number that the next entry will get.
  const int n = dllTraceCounter();
  EXPECT_EQ(dllTraceText("first", "second"), 1);
  EXPECT_EQ(dllTraceInt("value", -12), 1);
  // The address is only printed, never read through. The log shows it as lower-case hex digits
  // without a prefix.
  EXPECT_EQ(dllTracePtr("pointer", reinterpret_cast<const void*>(std::uintptr_t(0xabc0123456ull))), 1);
  const std::string path = folder.path + "/zvtrace_log.txt";
  const std::string expected = setTraceEntries(n - 2, path, 1) + "<<<<" + std::to_string(n) +
                               ": first\n -- second \n>>>>\n" + "<<<<" + std::to_string(n + 1) +
                               ": value -12 \n>>>>\n" + "<<<<" + std::to_string(n + 2) +
                               ": pointer abc0123456 \n>>>>\n";
  EXPECT_EQ(log(), expected);
}

TEST_F(TraceLog, MaskTwoWritesNoEntryButTakesTheFolder) {
  // The answer is 0 because no log entry was written, although mask and folder are both taken. Bit
  // 1 of the mask stands for log entries and bit 2 for dumps.
  EXPECT_EQ(setTrace(2, folder.path.c_str()), 0);
  EXPECT_EQ(getTraceMask(), 2);
  EXPECT_EQ(dllTraceInt("off", 1), 0);
  const unsigned char grey[4] = {1, 2, 3, 4};
  const int n = dllTraceCounter();
  EXPECT_EQ(dllTracePGM(grey, 2, 2, 2, 1, 1), 1);
  EXPECT_TRUE(std::ifstream(entryName(folder.path, n, "pgm")).good());
  EXPECT_EQ(log(), "") << "no log written";
}

TEST_F(TraceLog, WithoutAFolderTheEarlierFolderStays) {
  // Mask 0 stores the folder without writing anything; the null folder in the next call then
  // changes just the mask.
  EXPECT_EQ(setTrace(0, folder.path.c_str()), 0);
  EXPECT_EQ(setTrace(1, nullptr), 1);
  EXPECT_EQ(dllTraceInt("here", 3), 1);
  EXPECT_NE(log().find(": here 3 \n>>>>\n"), std::string::npos);
}

TEST_F(TraceLog, EntryAndDumpNumbersFollowEachOther) {
  // Mask 3 switches on entries and dumps together, so that both draw from the counter within one
  // test.
  ASSERT_EQ(setTrace(3, folder.path.c_str()), 1);
  const int n = dllTraceCounter();
  EXPECT_EQ(dllTraceInt("before dump", 0), 1);
  const unsigned char grey[1] = {9};
  EXPECT_EQ(dllTracePGM(grey, 1, 1, 1, 1, 1), 1);
  EXPECT_NE(log().find("<<<<" + std::to_string(n) + ": before dump 0 \n"), std::string::npos);
  EXPECT_TRUE(std::ifstream(entryName(folder.path, n + 1, "pgm")).good());
}

struct FolderCase {
  const char* name;
  std::size_t length;
  bool taken;
};

// The fixture is the plain trace one with a parameter added, so these tests also switch tracing
// off when they end.
class TraceLogFolderLength : public TraceLog, public ::testing::WithParamInterface<FolderCase> {};

// A folder that leaves no room for the dump names is refused whole.
TEST_P(TraceLogFolderLength, LongFoldersAreRefused) {
  ASSERT_EQ(setTrace(0, folder.path.c_str()), 0);
  std::string longFolder = folder.path + "/";
  // Pads the path with 'd' to the exact length of the case. The limit lies between 242, which is
  // taken, and 243, which is refused.
  longFolder.resize(GetParam().length, 'd');
  // Where the folder is taken, this result is not compared, because the folder does not exist and
  // its log cannot be opened; the mask shows the outcome instead.
  const int result = setTrace(1, longFolder.c_str());
  if (GetParam().taken) {
    EXPECT_EQ(getTraceMask(), 1) << "taken (the folder need not exist: entries then fail)";
    return;
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(getTraceMask(), 0) << "nothing changed";
  // After a refusal, a null folder with mask 1 must write to the folder set at the start of the
  // test, so its entries appear in that log.
  ASSERT_EQ(setTrace(1, nullptr), 1);
  EXPECT_NE(log().find("setTrace - traceMask"), std::string::npos) << "the earlier folder kept";
}

INSTANTIATE_TEST_SUITE_P(Lengths, TraceLogFolderLength,
                         ::testing::Values(FolderCase{"at242", 242, true}, FolderCase{"at243", 243, false},
                                           FolderCase{"at600", 600, false}),
                         zvtest::ParamName());

TEST_F(TraceLog, AFileThatCannotBeOpenedCostsNoNumber) {
  // The folder is short enough to be taken but does not exist, so setTrace cannot write its own
  // entries and answers 0. The mask still applies, so the calls below reach the point of opening a
  // file.
  ASSERT_EQ(setTrace(3, (folder.path + "/missing").c_str()), 0);
  const int n = dllTraceCounter();
  EXPECT_EQ(dllTraceInt("lost", 1), 0);
  EXPECT_EQ(dllTraceCounter(), n) << "an entry not written uses no number";
  const unsigned char grey[1] = {0};
  EXPECT_EQ(dllTracePGM(grey, 1, 1, 1, 1, 1), 0);
  EXPECT_EQ(dllTraceCounter(), n + 1) << "a dump's number is used up";
}

TEST_F(TraceLog, ConcurrentEntriesGetDistinctConsecutiveNumbers) {
  ASSERT_EQ(setTrace(1, folder.path.c_str()), 1);
  const int n = dllTraceCounter();
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) dllTraceInt("worker", t);
    });
  for (std::thread& t : threads) t.join();
  // A set drops repeated numbers, so its size alone shows that all are distinct. 200 distinct
  // numbers with n as the lowest and n + 199 as the highest leave no room for a gap.
  std::set<int> numbers;
  std::istringstream lines(log());
  std::string line;
  // Keeps the lines that begin an entry of a worker and passes over the two from setTrace. After
  // the four marks, stoi reads up to the colon: "<<<<12: worker 3" gives 12.
  while (std::getline(lines, line))
    if (line.rfind("<<<<", 0) == 0 && line.find(": worker ") != std::string::npos)
      numbers.insert(std::stoi(line.substr(4)));
  // Asserted before the set is used, since begin and rbegin must not be dereferenced when it is
  // empty.
  ASSERT_EQ(numbers.size(), std::size_t(kThreads * kEach));
  EXPECT_EQ(*numbers.begin(), n);
  EXPECT_EQ(*numbers.rbegin(), n + kThreads * kEach - 1);
}

// Grey dumps: 8-bit samples at a pixel step, 16-bit host samples shifted by 7.
TEST_F(TraceLog, GreyDumpsReadBack) {
  ASSERT_EQ(setTrace(2, folder.path.c_str()), 0);
  // Each sample is divided by 128 and limited to 255: 32640 gives 255, 128 gives 1, 255 also gives
  // 1, 16384 gives 128, and 32768 would give 256. The zeros in between must be skipped by the
  // pixel step of 2.
  const std::uint16_t samples[2][6] = {{32640, 0, 128, 0, 32768, 0}, {255, 0, 0, 0, 16384, 0}};
  const int n = dllTraceCounter();
  // The row length is given in bytes, here 12 for six 16-bit samples, while the pixel step counts
  // samples.
  ASSERT_EQ(dllTracePGM(samples, 3, 2, sizeof samples[0], 2, 2), 1);
  const std::string name = entryName(folder.path, n, "pgm");
  // The header takes 41 bytes, so 43 characters also cover the first two pixels, 255 and 1.
  EXPECT_EQ(fileText(name).substr(0, 43), "P5\n# Created by ZV for debugging\n3 2\n255\n\xff\x01");
  QImage img(QString::fromStdString(name));
  ASSERT_FALSE(img.isNull());
  ASSERT_EQ(img.width(), 3);
  EXPECT_EQ(qGray(img.pixel(0, 0)), 255);
  EXPECT_EQ(qGray(img.pixel(1, 0)), 1);
  EXPECT_EQ(qGray(img.pixel(2, 0)), 255) << "32768 kept at 255";
  EXPECT_EQ(qGray(img.pixel(0, 1)), 1);
  EXPECT_EQ(qGray(img.pixel(2, 1)), 128);
  // The 99s stand where the pixel step must pass over them, so a wrong step would show up in the
  // pixels read back.
  const unsigned char bytes[2][4] = {{10, 99, 20, 99}, {30, 99, 40, 99}};
  ASSERT_EQ(dllTracePGM(bytes, 2, 2, 4, 2, 1), 1);
  QImage eight(QString::fromStdString(entryName(folder.path, n + 1, "pgm")));
  EXPECT_EQ(qGray(eight.pixel(1, 0)), 20);
  EXPECT_EQ(qGray(eight.pixel(0, 1)), 30);
}

// swap exchanges the first and third colour sample, so 200, 100, 50 reads back as 50, 100, 200.
struct ColourCase {
  const char* name;
  int sampleType, swap;
  QRgb first;  // pixel (0, 0) as read back
};

class TraceLogColour : public TraceLog, public ::testing::WithParamInterface<ColourCase> {};

// Four-sample pixels (colour first), as the video frames are dumped, in order or swapped.
TEST_P(TraceLogColour, ColourDumpsReadBack) {
  const ColourCase& c = GetParam();
  ASSERT_EQ(setTrace(2, folder.path.c_str()), 0);
  const unsigned char bytes[8] = {200, 100, 50, 0, 1, 2, 3, 0};
  // The same colours as the bytes, times 128: 200 becomes 25600. Both sample types must therefore
  // give the same picture.
  const std::uint16_t words[8] = {25600, 12800, 6400, 0, 128, 256, 384, 0};
  const void* data = c.sampleType == 2 ? static_cast<const void*>(words) : bytes;
  const int n = dllTraceCounter();
  ASSERT_EQ(dllTracePPM(data, 2, 1, 16, 4, c.swap, c.sampleType), 1);
  QImage img(QString::fromStdString(entryName(folder.path, n, "ppm")));
  ASSERT_FALSE(img.isNull());
  // The mask leaves out the top byte, which holds alpha, so only the three colours are compared.
  EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, c.first & 0xFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(Orders, TraceLogColour,
                         ::testing::Values(ColourCase{"bytes", 1, 0, qRgb(200, 100, 50)},
                                           ColourCase{"bytesSwapped", 1, 1, qRgb(50, 100, 200)},
                                           ColourCase{"words", 2, 0, qRgb(200, 100, 50)},
                                           ColourCase{"wordsSwapped", 2, 1, qRgb(50, 100, 200)}),
                         zvtest::ParamName());

// Two ways to get a dump without pixels: a sample type that is neither 1 nor 2, and a height of 0.
struct HeaderOnlyCase {
  const char* name;
  int height, sampleType;
};

class TraceLogHeaderOnly : public TraceLog, public ::testing::WithParamInterface<HeaderOnlyCase> {};

TEST_P(TraceLogHeaderOnly, WritesTheHeaderAlone) {
  ASSERT_EQ(setTrace(2, folder.path.c_str()), 0);
  const unsigned char bytes[12] = {};
  const int n = dllTraceCounter();
  // The call still answers 1, because the file was written even though no pixel follows its
  // header.
  ASSERT_EQ(dllTracePPM(bytes, 4, GetParam().height, 12, 3, 0, GetParam().sampleType), 1);
  // Compares the whole file, so a single byte after the header would fail the test.
  EXPECT_EQ(fileText(entryName(folder.path, n, "ppm")),
            "P6\n# Created by ZV for debugging\n4 " + std::to_string(GetParam().height) + "\n255\n");
}

INSTANTIATE_TEST_SUITE_P(Dumps, TraceLogHeaderOnly,
                         ::testing::Values(HeaderOnlyCase{"sampleType3", 1, 3},
                                           HeaderOnlyCase{"heightZero", 0, 1}),
                         zvtest::ParamName());

}  // namespace
