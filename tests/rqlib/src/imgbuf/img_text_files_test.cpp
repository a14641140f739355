// Text image dumps: exact file format, round trips, the size warning, and damaged or
// short files that must neither allocate absurd sizes nor be reported as read.
#include "imgbuf/img_text_files.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test works in a temporary directory of its own: SetUp creates it, path() names files in it,
// and TearDown deletes it with its contents. Tests can therefore reuse names such as a.txt or
// f.txt without reading each other's files.
class TextFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "imgbuf_txt_XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable string, and dir_ may only be
    // taken from tmpl after the call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Copies the stream buffer whole instead of extracting words, so spaces and line ends survive
  // for the exact comparisons. A file that cannot be opened gives an empty string.
  static std::string readAll(const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The stream is closed when the function returns, so the text is on file before a test opens it
  // for reading.
  static void writeAll(const std::string& p, const std::string& text) {
    std::ofstream out(p);
    out << text;
  }

  fs::path dir_;
};

TEST_F(TextFilesTest, EightBitPlaneIsWrittenInTheExactFormat) {
  ImgBuf<unsigned char, 1> img;
  img.alloc(3, 2);
  const unsigned char v[2][3] = {{0, 1, 2}, {10, 20, 30}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) img.at(x, y) = v[y][x];
  // The header is width then height, and each sample is followed by a space, the last of a row
  // included, hence the blank before each line end.
  ASSERT_EQ(writeTxt_8u(path("a.txt").c_str(), img), 1);
  EXPECT_EQ(readAll(path("a.txt")), "3 2\n0 1 2 \n10 20 30 \n");

  ImgBuf<float, 1> f;
  f.alloc(2, 1);
  // Both values are exact in binary, so their seven-digit text involves no rounding.
  f.at(0, 0) = 1.5f;
  f.at(1, 0) = -0.25f;
  ASSERT_EQ(writeTxt_32f(path("f.txt").c_str(), f), 1);
  EXPECT_EQ(readAll(path("f.txt")), "2 1\n1.500000e+00 -2.500000e-01 \n");

  ImgBuf<std::complex<float>, 1> c;
  c.alloc(1, 1);
  // A complex sample becomes two numbers, real part first, while the header still counts samples:
  // 1 1 is followed by two numbers.
  c.at(0, 0) = {2.0f, -1.0f};
  ASSERT_EQ(writeTxt_32fc(path("c.txt").c_str(), c), 1);
  EXPECT_EQ(readAll(path("c.txt")), "1 1\n2.000000e+00 -1.000000e+00 \n");

  // Channels are interleaved per pixel and the header counts pixels, so a 2 x 1 image gives six
  // numbers on its one row.
  ImgBuf<unsigned char, 3> rgb;
  rgb.alloc(2, 1);
  for (int k = 0; k < 3; ++k) {
    rgb.at(0, 0, k) = static_cast<unsigned char>(k);
    rgb.at(1, 0, k) = static_cast<unsigned char>(100 + k);
  }
  ASSERT_EQ(writeTxt_8u(path("rgb.txt").c_str(), rgb), 1);
  EXPECT_EQ(readAll(path("rgb.txt")), "2 1\n0 1 2 100 101 102 \n");

  // The array form writes no size line. With length 0 it still succeeds and leaves just the line
  // end.
  const unsigned char bytes[3] = {7, 0, 255};
  ASSERT_EQ(writeTxtArray_8u(path("arr.txt").c_str(), bytes, 3), 1);
  EXPECT_EQ(readAll(path("arr.txt")), "7 0 255 \n");
  ASSERT_EQ(writeTxtArray_8u(path("empty.txt").c_str(), bytes, 0), 1);
  EXPECT_EQ(readAll(path("empty.txt")), "\n");
}

TEST_F(TextFilesTest, RoundTripsKeepSizeAndValues) {
  ImgBuf<float, 1> f;
  f.alloc(17, 5);
  // The values run from -2.96 to about 4003.46, so signs and several exponents pass through the
  // text.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 17; ++x) f.at(x, y) = (x - 8) * 0.37f + y * 1000.125f;
  ASSERT_EQ(writeTxt_32f(path("f.txt").c_str(), f), 1);
  ImgBuf<float, 1> back;
  back.alloc(17, 5);
  // Remembered to prove that a read of matching size fills the existing buffer instead of
  // allocating another.
  float* const buffer = back.data;
  testing::internal::CaptureStdout();
  ASSERT_EQ(readTxt_32f(path("f.txt").c_str(), back), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // same size: no warning
  EXPECT_EQ(back.data, buffer);                            // and the buffer is kept
  // The text holds seven significant digits, so the tolerance grows with the value: 1e-6 at zero,
  // about 0.004 at 4003.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 17; ++x) ASSERT_NEAR(back.at(x, y), f.at(x, y), 1e-6 * (1 + std::fabs(f.at(x, y))));

  ImgBuf<unsigned char, 3> rgb;
  rgb.alloc(4, 3);
  // The 36 values are all different and at most 150 + 14 + 2 = 166, so the cast loses nothing and
  // a swapped row, column or channel would show.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int k = 0; k < 3; ++k) rgb.at(x, y, k) = static_cast<unsigned char>(x * 50 + y * 7 + k);
  ASSERT_EQ(writeTxt_8u(path("rgb.txt").c_str(), rgb), 1);
  // Left without a size, so the read has to take it from the header. What it prints is captured
  // only to keep it out of the test log.
  ImgBuf<unsigned char, 3> rgbBack;
  testing::internal::CaptureStdout();
  ASSERT_EQ(readTxt_8u(path("rgb.txt").c_str(), rgbBack), 1);
  testing::internal::GetCapturedStdout();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(rgbBack.at(x, y, k), rgb.at(x, y, k));
}

TEST_F(TextFilesTest, SizeMismatchWarnsAndTakesTheFilesSize) {
  writeAll(path("a.txt"), "3 2\n0 1 2 \n10 300 -1 \n");
  ImgBuf<unsigned char, 1> img;
  // A 4 x 4 image could hold all six samples, yet the size in the file still wins.
  img.alloc(4, 4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(readTxt_8u(path("a.txt").c_str(), img), 1);
  // The warning names the reading function, the path and the size found in the file, not the size
  // the image had.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: readTxt_8u: image size not match " + path("a.txt") + " 3 2\n");
  ASSERT_EQ(img.size, ImgSize(3, 2));
  EXPECT_EQ(img.at(2, 0), 2);
  EXPECT_EQ(img.at(0, 1), 10);
  EXPECT_EQ(img.at(1, 1), 44);   // low 8 bits of 300
  EXPECT_EQ(img.at(2, 1), 255);  // low 8 bits of -1

  // Any white space separates numbers: the leading blanks and the empty line change nothing, and a
  // row may span several lines. The image has no size yet, which also counts as a mismatch.
  writeAll(path("f.txt"), "2 1\n  1.5e+00\n\n-2.5e-01\n");
  ImgBuf<float, 1> f;
  testing::internal::CaptureStdout();
  EXPECT_EQ(readTxt_32f(path("f.txt").c_str(), f), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: readTxt_32f: image size not match " + path("f.txt") + " 2 1\n");
  EXPECT_EQ(f.at(0, 0), 1.5f);
  EXPECT_EQ(f.at(1, 0), -0.25f);
}

struct BadHeaderCase {
  const char* text;
};

class BadHeaderTest : public TextFilesTest, public ::testing::WithParamInterface<BadHeaderCase> {};

// Buffer address, size and a sample are all compared, so the header has to be judged before the
// image is resized or written.
TEST_P(BadHeaderTest, IsRefusedWithoutTouchingTheImage) {
  writeAll(path("bad.txt"), GetParam().text);
  ImgBuf<float, 1> f;
  f.alloc(2, 2);
  f.fill(7.0f);
  float* const buffer = f.data;
  testing::internal::CaptureStdout();
  EXPECT_EQ(readTxt_32f(path("bad.txt").c_str(), f), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(f.data, buffer);
  EXPECT_EQ(f.size, ImgSize(2, 2));
  EXPECT_EQ(f.at(1, 1), 7.0f);
}

// The texts are in turn empty, not numeric, without a height, zero, negative and too large. 65536
// x 65536 is 2^32 samples, which wraps to 0 in 32 bits, and 99999999999 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Headers, BadHeaderTest,
                         ::testing::Values(BadHeaderCase{""}, BadHeaderCase{"abc def\n1 2\n"}, BadHeaderCase{"3\n"},
                                           BadHeaderCase{"0 5\n"}, BadHeaderCase{"-3 2\n1 2 3\n"},
                                           BadHeaderCase{"70000 2\n"}, BadHeaderCase{"65536 65536\n"},
                                           BadHeaderCase{"99999999999 1\n"}), zvtest::ParamName());

TEST_F(TextFilesTest, ShortFileKeepsWhatWasReadAndReportsFailure) {
  writeAll(path("short.txt"), "3 2\n1 2 3 \n4 x 6\n");
  ImgBuf<unsigned char, 1> img;
  img.alloc(3, 2);
  // The fill of 99 shows that the zeros expected below are written by the read and are not left
  // over. Reading ends at the x, so the 6 behind it is not taken either.
  img.fill(99);
  EXPECT_EQ(readTxt_8u(path("short.txt").c_str(), img), 0);
  const unsigned char want[2][3] = {{1, 2, 3}, {4, 0, 0}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(img.at(x, y), want[y][x]) << x << "," << y;
}

TEST_F(TextFilesTest, OpenFailuresPrintTheMessageAndReturnZero) {
  // The parent directory does not exist, so opening fails for writing as well as for reading.
  const std::string missing = (dir_ / "no_such_dir" / "x.txt").string();
  ImgBuf<float, 1> f;
  f.alloc(1, 1);
  f.fill(3.0f);
  testing::internal::CaptureStdout();
  EXPECT_EQ(readTxt_32f(missing.c_str(), f), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot open file for read: " + missing + "\n");
  EXPECT_EQ(f.at(0, 0), 3.0f);
  testing::internal::CaptureStdout();
  EXPECT_EQ(writeTxt_32f(missing.c_str(), f), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot open file for write: " + missing + "\n");
}

TEST_F(TextFilesTest, WriteErrorsAfterOpeningAreFailures) {
  // /dev/full opens normally but refuses written data as if the disk were full, which separates
  // write errors from open errors.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ImgBuf<unsigned char, 1> img;
  img.alloc(64, 64);
  img.fill(200);
  EXPECT_EQ(writeTxt_8u("/dev/full", img), 0);
  // Five characters can sit in an output buffer until it is flushed, so this covers an error that
  // shows up only at the end, unlike the 64 x 64 image above.
  const unsigned char bytes[2] = {1, 2};
  EXPECT_EQ(writeTxtArray_8u("/dev/full", bytes, 2), 0);
}

}  // namespace
