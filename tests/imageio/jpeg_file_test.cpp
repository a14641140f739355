// The host's JPEG documents: the layouts photographs come in are read as 8-bit RGB
// within a few levels of their source, with the profile; the Exif orientation turns the
// pixels the way up and is recorded as applied; a .jpg result is written at quality 95
// without chroma subsampling, keeping the profile and the Exif block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/image_file_samples.h"
#include "tests/support/jpeg_samples.h"
#include "tests/support/param_names.h"
#include "tests/support/processor_time.h"
#include "tests/support/temp_folder.h"
#include "tests/zvutils/icc_test_profiles.h"
#include "imageio/exif_orientation.h"
#include "imageio/host_image.h"

namespace {

// The largest difference of a sample from the sample's source (grey sources on every channel).
int largestError(const zvhost::HostImage& image, const zvtest::JpegSample& s) {
  const std::vector<std::uint8_t> source = zvtest::jpegSource(s);
  int worst = 0;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int want = source[(std::size_t(y) * s.width + x) * s.components + (s.components == 1 ? 0 : c)];
        worst = std::max(worst, std::abs(int(image.sample(x, y, c)) - want));
      }
  return worst;
}

struct ReadCase {
  const char* label;
  zvtest::JpegSample sample;
  int tolerance;  // levels of 255
};

class JpegRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JpegRead, ComesBackAsRgbCloseToItsSource) {
  const ReadCase& c = GetParam();
  zvtest::TempFolder folder;
  const std::string path = folder.path + "/photo.jpg";
  ASSERT_TRUE(zvtest::writeJpegSample(path, c.sample));
  // A document read before into the same image leaves no planes behind.
  zvhost::HostImage image;
  image.allocate(2, 2, 2);
  image.addLayerPlanes(true, true, 5);
  std::string error;
  ASSERT_TRUE(zvhost::readImage(path, &image, &error)) << error;
  EXPECT_EQ(image.width, c.sample.width);
  EXPECT_EQ(image.height, c.sample.height);
  EXPECT_EQ(image.bytesPerChannel, 1);
  EXPECT_FALSE(image.hasTransparency);
  ASSERT_EQ(image.pixels.size(), std::size_t(c.sample.width) * c.sample.height * 3);
  EXPECT_LE(largestError(image, c.sample), c.tolerance);
  EXPECT_EQ(image.icc, c.sample.icc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegRead,
    ::testing::Values(ReadCase{"baseline", {}, 4},
                      ReadCase{"baselineSubsampledTwoByTwo", zvtest::JpegSample{}.sized(35, 21).subsampled(2), 12},
                      ReadCase{"baselineSubsampledTwoByOne", zvtest::JpegSample{}.subsampled(1), 12},
                      ReadCase{"progressive", zvtest::JpegSample{}.sized(41, 17).inProgression(), 4},
                      ReadCase{"progressiveSubsampled", zvtest::JpegSample{}.inProgression().subsampled(2), 12},
                      ReadCase{"grey", zvtest::JpegSample{}.grey(), 3},
                      ReadCase{"greyProgressive", zvtest::JpegSample{}.grey().inProgression(), 3},
                      ReadCase{"restartMarkers", zvtest::JpegSample{}.sized(40, 40).restartingEvery(1), 4},
                      ReadCase{"withProfile", zvtest::JpegSample{}.withProfile(zvtest::srgbProfile()), 4},
                      ReadCase{"progressiveWithProfile", zvtest::JpegSample{}.inProgression().withProfile(zvtest::srgbProfile()), 4},
                      ReadCase{"arithmetic", zvtest::JpegSample{}.arithmeticCoded(), 4},
                      ReadCase{"arithmeticProgressiveSubsampled",
                               zvtest::JpegSample{}.sized(35, 21).arithmeticCoded().inProgression().subsampled(2), 12},
                      ReadCase{"arithmeticGreyRestartMarkers",
                               zvtest::JpegSample{}.grey().arithmeticCoded().restartingEvery(1), 3}),
    zvtest::ParamName());

// ---- what the coded data can hold ----------------------------------------------------

struct FlatCase {
  const char* label;
  zvtest::JpegSample sample;
};

class JpegFlat : public ::testing::TestWithParam<FlatCase> {};

// Flat pictures code to next to nothing (8 bytes of arithmetic-coded data at 2048 x
// 2048), yet the bound on the coded data leaves them whole up to the size any data may hold.
TEST_P(JpegFlat, ReadsWhole) {
  const zvtest::JpegSample& s = GetParam().sample;
  zvtest::TempFolder folder;
  const std::string path = folder.path + "/flat.jpg";
  ASSERT_TRUE(zvtest::writeBytes(path, zvtest::jpegFlat(s, 200, 90, 40)));
  zvhost::HostImage image;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(path, &image, &error)) << error;
  ASSERT_EQ(image.width, s.width);
  ASSERT_EQ(image.height, s.height);
  const int colour[3] = {200, 90, 40};
  int worst = 0;
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    worst = std::max(worst, std::abs(int(image.pixels[i]) - (s.components == 1 ? 200 : colour[i % 3])));
  EXPECT_LE(worst, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegFlat,
    ::testing::Values(FlatCase{"huffman2048Square", zvtest::JpegSample{}.sized(2048, 2048)},
                      FlatCase{"huffmanProgressive2048Square", zvtest::JpegSample{}.sized(2048, 2048).inProgression()},
                      // A bit a block, the floor the bound stands on.
                      FlatCase{"huffmanLeanProgressionGrey2048Square",
                               zvtest::JpegSample{}.sized(2048, 2048).grey().inLeanProgression()},
                      FlatCase{"huffmanLeanProgression2048Square", zvtest::JpegSample{}.sized(2048, 2048).inLeanProgression()},
                      FlatCase{"arithmetic2048SquareFullChroma", zvtest::JpegSample{}.sized(2048, 2048).arithmeticCoded()},
                      FlatCase{"arithmeticGrey4096Square", zvtest::JpegSample{}.sized(4096, 4096).grey().arithmeticCoded()}),
    zvtest::ParamName());

// ---- faults that leave the image whole ---------------------------------------------------

struct EndCase {
  const char* label;
  std::string (*bytes)();
  const char* refusal;  // null: read whole, the missing marker said on standard error
};

std::string readDamaged(const std::string& bytes, zvhost::HostImage* image, std::string* error, bool* read) {
  zvtest::TempFolder folder;
  const std::string path = folder.path + "/damaged.jpg";
  if (!zvtest::writeBytes(path, bytes)) return "cannot write " + path;
  ::testing::internal::CaptureStderr();
  *read = zvhost::readImage(path, image, error);
  return ::testing::internal::GetCapturedStderr();
}

class JpegWithoutEndMarker : public ::testing::TestWithParam<EndCase> {};

// Viewers show a file that lacks only its end marker: every row is read as from the whole
// file. A file that lacks more (a scan, or arithmetic-coded data, whose end cannot be
// told) is still refused.
TEST_P(JpegWithoutEndMarker, ReadsWhatIsWholeAndSaysWhatIsMissing) {
  const EndCase& c = GetParam();
  const std::string whole = c.bytes();
  zvhost::HostImage image, reference;
  std::string error;
  bool read = false;
  const std::string err = readDamaged(zvtest::withoutEndMarker(whole), &image, &error, &read);
  if (c.refusal) {
    EXPECT_FALSE(read);
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(read) << error;
  EXPECT_NE(err.find("ends without its end marker"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  bool wholeRead = false;
  EXPECT_EQ(readDamaged(whole, &reference, &error, &wholeRead), "");
  ASSERT_TRUE(wholeRead) << error;
  EXPECT_EQ(image.width, reference.width);
  EXPECT_EQ(image.height, reference.height);
  EXPECT_TRUE(image.pixels == reference.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegWithoutEndMarker,
    ::testing::Values(
        EndCase{"baseline", [] { return zvtest::jpegBytes(zvtest::JpegSample{}.sized(61, 45)); }, nullptr},
        EndCase{"subsampled", [] { return zvtest::jpegBytes(zvtest::JpegSample{}.sized(61, 45).subsampled(2)); }, nullptr},
        EndCase{"progressive", [] { return zvtest::jpegBytes(zvtest::JpegSample{}.sized(61, 45).inProgression()); }, nullptr},
        EndCase{"restartMarkers", [] { return zvtest::jpegBytes(zvtest::JpegSample{}.sized(40, 40).restartingEvery(1)); },
                nullptr},
        EndCase{"grey", [] { return zvtest::jpegBytes(zvtest::JpegSample{}.grey()); }, nullptr},
        EndCase{"progressiveLastScanMissing",
                [] { return zvtest::progressiveWithoutLastScan(zvtest::JpegSample{}.sized(61, 45)); },
                "ends before its last scans"},
        EndCase{"arithmetic", [] { return zvtest::jpegBytes(zvtest::JpegSample{}.sized(61, 45).arithmeticCoded()); },
                "arithmetic-coded data gives no sign"},
        EndCase{"baselineCutInItsScan",
                [] {
                  const std::string b = zvtest::jpegBytes(zvtest::JpegSample{}.sized(61, 45));
                  return b.substr(0, b.size() - 40);
                },
                "damaged JPEG"}),
    zvtest::ParamName());

struct ProfileCase {
  const char* label;
  int count;
  std::vector<int> numbers;
  bool kept;  // false: dropped with a warning, the image read as sRGB
};

// Piece numbers 1 to n, then `more`.
std::vector<int> piecesUpTo(int n, std::vector<int> more = {}) {
  std::vector<int> numbers;
  for (int i = 1; i <= n; ++i) numbers.push_back(i);
  numbers.insert(numbers.end(), more.begin(), more.end());
  return numbers;
}

class JpegProfileChunks : public ::testing::TestWithParam<ProfileCase> {};

// Chunks that do not make one profile drop the profile, as a damaged profile in the
// other formats does; chunks in any order make it.
TEST_P(JpegProfileChunks, MakeTheProfileOrAreDroppedWithAWarning) {
  const ProfileCase& c = GetParam();
  const std::vector<std::uint8_t> profile = zvtest::srgbProfile();
  zvhost::HostImage image;
  std::string error;
  bool read = false;
  const std::string err = readDamaged(zvtest::jpegWithProfileChunks(profile, c.count, c.numbers), &image, &error, &read);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(image.width, 8);
  if (c.kept) {
    EXPECT_EQ(image.icc, profile);
    EXPECT_EQ(err, "");
  } else {
    EXPECT_TRUE(image.icc.empty());
    EXPECT_NE(err.find("colour profile is damaged"), std::string::npos) << err;
    EXPECT_NE(err.find("sRGB"), std::string::npos) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegProfileChunks,
                         ::testing::Values(ProfileCase{"inOrder", 3, {1, 2, 3}, true},
                                           ProfileCase{"outOfOrder", 3, {3, 1, 2}, true},
                                           ProfileCase{"secondMissing", 3, {1, 3}, false},
                                           ProfileCase{"firstRepeated", 3, {1, 1, 2, 3}, false},
                                           ProfileCase{"numberZero", 3, {0, 1, 2, 3}, false},
                                           ProfileCase{"numberPastTheCount", 2, {1, 2, 3}, false},
                                           // As many pieces as a profile may have, and one more.
                                           ProfileCase{"all255Pieces", 255, piecesUpTo(255), true},
                                           ProfileCase{"a256thPieceRepeatingOne", 255, piecesUpTo(255, {7}), false}),
                         zvtest::ParamName());

// ---- storms of markers -------------------------------------------------------------------

// A photograph's file with a profile and an Exif block that turns it: what a storm of
// markers must leave as it is.
std::string photoWithProfileAndExif() {
  return zvtest::jpegBytes(zvtest::JpegSample{}.sized(40, 24).withProfile(zvtest::srgbProfile()).withExif(zvtest::exifBlock(6)));
}

// Reading any of these took libjpeg seconds, in the square of the count of markers it saved,
// whatever it kept of them; a reader passes over a MB of markers in milliseconds.
double stormCpuSeconds(std::size_t fileBytes) { return 0.5 + 0.02 * double(fileBytes) / double(1 << 20); }

struct StormCase {
  const char* label;
  int count;
  zvtest::MarkerPlace place;
  std::string (*marker)(int i);
  bool profileKept;    // false: dropped as damaged, the image read as sRGB
  const char* said;    // null: nothing; else a part of what standard error says
};

class JpegMarkerStorm : public ::testing::TestWithParam<StormCase> {};

// Tens of thousands of small markers (or a thousand large ones) read in a time the file's
// size bounds; the profile and the first Exif block are still kept (and the pixels turned by
// it), the other markers passed over, and what is dropped said.
TEST_P(JpegMarkerStorm, ReadsInTimeLinearInTheFileAndKeepsTheProfileAndExif) {
  const StormCase& c = GetParam();
  const std::string plainBytes = photoWithProfileAndExif();
  const std::string stormBytes = zvtest::jpegWithManyMarkers(plainBytes, c.count, c.place, c.marker);
  zvtest::TempFolder folder;
  const std::string plainPath = folder.path + "/plain.jpg", path = folder.path + "/storm.jpg";
  ASSERT_TRUE(zvtest::writeBytes(plainPath, plainBytes));
  ASSERT_TRUE(zvtest::writeBytes(path, stormBytes));
  zvhost::HostImage plain, image;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(plainPath, &plain, &error)) << error;
  const double before = zvtest::processCpuSeconds();
  std::int32_t width = 0, height = 0;
  ASSERT_TRUE(zvhost::readImageSize(path, &width, &height, &error)) << error;
  ::testing::internal::CaptureStderr();
  const bool read = zvhost::readImage(path, &image, &error);
  const std::string said = ::testing::internal::GetCapturedStderr();
  const double seconds = zvtest::processCpuSeconds() - before;
  ASSERT_TRUE(read) << error;
  EXPECT_LT(seconds, stormCpuSeconds(stormBytes.size())) << "processor seconds";
  EXPECT_EQ(width, plain.width);
  EXPECT_EQ(height, plain.height);
  EXPECT_EQ(image.width, plain.width);
  EXPECT_EQ(image.height, plain.height);
  EXPECT_TRUE(image.pixels == plain.pixels);
  EXPECT_EQ(image.metadata.jpeg.exif, plain.metadata.jpeg.exif);
  EXPECT_EQ(image.icc, c.profileKept ? plain.icc : std::vector<std::uint8_t>{});
  if (c.said) {
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  } else {
    EXPECT_EQ(said, "");
  }
}

std::string emptyApp1(int) { return zvtest::jpegMarker(0xE1, ""); }
std::string twoByteApp1(int) { return zvtest::jpegMarker(0xE1, std::string(2, '\0')); }
std::string emptyExifBlock(int) { return zvtest::jpegMarker(0xE1, std::string("Exif\0\0", 6)); }
// An XMP packet's name without a packet: no document keeps XMP from a JPEG file.
std::string xmpName(int) { return zvtest::jpegMarker(0xE1, std::string("http://ns.adobe.com/xap/1.0/", 29)); }
// APP0 and APP3 to APP15 in turn.
std::string otherApplicationMarker(int i) {
  const int n = i % 14;
  return zvtest::jpegMarker(0xE0 + (n == 0 ? 0 : n + 1), std::string(2, '\0'));
}
std::string comment(int) { return zvtest::jpegMarker(0xFE, "ab"); }
std::string pieceOneOfOne(int) { return zvtest::jpegMarker(0xE2, zvtest::profilePiece(1, 1, "abcd")); }
std::string piecesOf255InTurn(int i) { return zvtest::jpegMarker(0xE2, zvtest::profilePiece(i % 255 + 1, 255, "abcd")); }
std::string pieceOutOfRange(int i) { return zvtest::jpegMarker(0xE2, zvtest::profilePiece(i % 2 ? 0 : 9, 3, "abcd")); }
// 65,000 bytes that no document keeps: 1100 of them made 70 MB that libjpeg held.
std::string largeApp2(int) { return zvtest::jpegMarker(0xE2, std::string(65000, 'x')); }
// Named as a piece, too short to be one: passed over as libjpeg passes it over.
std::string shortPiece(int) { return zvtest::jpegMarker(0xE2, std::string("ICC_PROFILE\0\1", 13)); }

constexpr const char* kDamagedProfile = "colour profile is damaged";
constexpr const char* kPiecesOverTheBound = "more than the 255 profile pieces kept";

using zvtest::MarkerPlace;

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegMarkerStorm,
    ::testing::Values(StormCase{"emptyApp1", 60000, MarkerPlace::AfterTheStart, emptyApp1, true, nullptr},
                      StormCase{"twoByteApp1", 60000, MarkerPlace::AfterTheStart, twoByteApp1, true, nullptr},
                      StormCase{"twoByteApp1AfterTheScan", 60000, MarkerPlace::BeforeTheEnd, twoByteApp1, true, nullptr},
                      StormCase{"exifBlocksAfterTheFirst", 60000, MarkerPlace::BeforeTheTables, emptyExifBlock, true,
                                nullptr},
                      StormCase{"xmpNames", 30000, MarkerPlace::AfterTheStart, xmpName, true, nullptr},
                      StormCase{"otherApplicationMarkers", 60000, MarkerPlace::AfterTheStart, otherApplicationMarker,
                                true, nullptr},
                      StormCase{"comments", 60000, MarkerPlace::AfterTheStart, comment, true, nullptr},
                      StormCase{"profilePiecesOneOfOne", 40000, MarkerPlace::AfterTheStart, pieceOneOfOne, false,
                                kDamagedProfile},
                      StormCase{"profilePiecesOf255InTurn", 40000, MarkerPlace::BeforeTheTables, piecesOf255InTurn,
                                false, kPiecesOverTheBound},
                      StormCase{"profilePiecesOutOfRange", 40000, MarkerPlace::AfterTheStart, pieceOutOfRange, false,
                                kDamagedProfile},
                      StormCase{"profilePiecesAfterTheScan", 40000, MarkerPlace::BeforeTheEnd, pieceOneOfOne, true,
                                nullptr},
                      StormCase{"tooShortToBePieces", 60000, MarkerPlace::AfterTheStart, shortPiece, true, nullptr},
                      StormCase{"app2MarkersOf65000Bytes", 1100, MarkerPlace::AfterTheStart, largeApp2, true, nullptr}),
    zvtest::ParamName());

// ---- orientation ---------------------------------------------------------------------

// A picture of four flat quadrants of 16 x 8 pixels (red, green, blue, white from the top
// left, row by row): each comes through JPEG coding within a level or two.
constexpr int kQuadWidth = 16, kQuadHeight = 8;
const std::uint8_t kQuadColours[4][3] = {{220, 30, 30}, {30, 200, 40}, {30, 40, 210}, {240, 240, 240}};

std::vector<std::uint8_t> quadrants() {
  std::vector<std::uint8_t> p(std::size_t(2 * kQuadWidth) * 2 * kQuadHeight * 3);
  for (int y = 0; y < 2 * kQuadHeight; ++y)
    for (int x = 0; x < 2 * kQuadWidth; ++x)
      std::memcpy(&p[(std::size_t(y) * 2 * kQuadWidth + x) * 3], kQuadColours[(y / kQuadHeight) * 2 + x / kQuadWidth], 3);
  return p;
}

// Which stored quadrant a pixel near a shown corner shows.
int quadrantAt(const zvhost::HostImage& image, std::int32_t x, std::int32_t y) {
  for (int q = 0; q < 4; ++q) {
    bool near = true;
    for (int c = 0; c < 3; ++c) near = near && std::abs(int(image.sample(x, y, c)) - kQuadColours[q][c]) <= 6;
    if (near) return q;
  }
  return -1;
}

struct OrientationCase {
  const char* label;
  int orientation;
  bool bigEndian;
  int topLeft, topRight, bottomLeft;  // stored quadrants shown there
};

class JpegOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(JpegOrientation, TurnsThePixelsTheWayUpAndRecordsItDone) {
  const OrientationCase& c = GetParam();
  zvtest::TempFolder folder;
  const std::string path = folder.path + "/turned.jpg";
  const zvtest::JpegSample s =
      zvtest::JpegSample{}.sized(2 * kQuadWidth, 2 * kQuadHeight).withExif(zvtest::exifBlock(c.orientation, c.bigEndian));
  ASSERT_TRUE(zvtest::writeJpegSample(path, s, quadrants()));
  zvhost::HostImage image;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(path, &image, &error)) << error;
  const bool swapped = c.orientation >= 5 && c.orientation <= 8;
  ASSERT_EQ(image.width, swapped ? s.height : s.width);
  ASSERT_EQ(image.height, swapped ? s.width : s.height);
  EXPECT_EQ(quadrantAt(image, 1, 1), c.topLeft);
  EXPECT_EQ(quadrantAt(image, image.width - 2, 1), c.topRight);
  EXPECT_EQ(quadrantAt(image, 1, image.height - 2), c.bottomLeft);
  // The block is kept (its description too) with the turn recorded as done.
  ASSERT_EQ(image.metadata.jpeg.exif.size(), s.exif.size());
  EXPECT_EQ(zvhost::exifOrientation(image.metadata.jpeg.exif), 1);
  std::vector<std::uint8_t> expected = s.exif;
  zvhost::setExifOrientation(&expected, 1);
  EXPECT_EQ(image.metadata.jpeg.exif, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegOrientation,
                         ::testing::Values(OrientationCase{"asStored", 1, false, 0, 1, 2},
                                           OrientationCase{"mirrored", 2, false, 1, 0, 3},
                                           OrientationCase{"halfTurn", 3, false, 3, 2, 1},
                                           OrientationCase{"upsideDownMirror", 4, true, 2, 3, 0},
                                           OrientationCase{"transposed", 5, false, 0, 2, 1},
                                           OrientationCase{"quarterTurnClockwise", 6, true, 2, 0, 3},
                                           OrientationCase{"transverse", 7, false, 3, 1, 2},
                                           OrientationCase{"quarterTurnAnticlockwise", 8, false, 1, 3, 0},
                                           OrientationCase{"outOfRange", 9, false, 0, 1, 2}),
                         zvtest::ParamName());

// ---- writing ---------------------------------------------------------------------------

struct WrittenLayout {
  int quality0 = 0;  // first luminance quantiser
  int components = 0;
  bool fullResolution = true;
  bool progressive = false;
};

WrittenLayout layoutOf(const std::string& path) {
  WrittenLayout layout;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return layout;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  layout.quality0 = cinfo.quant_tbl_ptrs[0] ? cinfo.quant_tbl_ptrs[0]->quantval[0] : 0;
  layout.components = cinfo.num_components;
  for (int c = 0; c < cinfo.num_components; ++c)
    layout.fullResolution = layout.fullResolution && cinfo.comp_info[c].h_samp_factor == 1 &&
                            cinfo.comp_info[c].v_samp_factor == 1;
  layout.progressive = cinfo.progressive_mode;
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return layout;
}

struct WriteCase {
  const char* label;
  const char* name;
  int bpc;
};

class JpegWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(JpegWrite, AtQuality95WithoutSubsamplingKeepingProfileAndExif) {
  const WriteCase& c = GetParam();
  zvtest::TempFolder folder;
  zvhost::HostImage image;
  image.allocate(24, 16, c.bpc);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        const unsigned v8 = zvtest::smoothSample(x, y, ch, 24, 16);
        image.setSample(x, y, ch, c.bpc == 1 ? v8 : (v8 * 32768 + 127) / 255);
      }
  image.icc = zvtest::srgbProfile();
  image.metadata.jpeg.exif = zvtest::exifBlock(1);
  const std::string path = folder.path + "/" + c.name;
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(path, image, &error)) << error;
  const WrittenLayout layout = layoutOf(path);
  EXPECT_EQ(layout.quality0, 2) << "the luminance table of quality 95 starts at 2";
  EXPECT_EQ(layout.components, 3);
  EXPECT_TRUE(layout.fullResolution);
  EXPECT_FALSE(layout.progressive);
  zvhost::HostImage back;
  ASSERT_TRUE(zvhost::readImage(path, &back, &error)) << error;
  EXPECT_EQ(back.icc, image.icc);
  EXPECT_EQ(back.metadata.jpeg.exif, image.metadata.jpeg.exif);
  zvhost::changeDepth(&image, 1);
  int worst = 0;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) worst = std::max(worst, std::abs(int(back.pixels[i]) - image.pixels[i]));
  EXPECT_LE(worst, 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegWrite,
                         ::testing::Values(WriteCase{"eightBit", "out.jpg", 1}, WriteCase{"sixteenBit", "out.JPEG", 2}),
                         zvtest::ParamName());

TEST(JpegWriteRefusal, TransparencyIsNotDroppedSilently) {
  zvtest::TempFolder folder;
  zvhost::HostImage image;
  image.allocate(4, 4, 1);
  image.addLayerPlanes(true, false, 128);
  std::string error;
  EXPECT_FALSE(zvhost::writeImage(folder.path + "/cut.jpg", image, &error));
  EXPECT_NE(error.find("no transparency"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

// ---- the fuzzer's seeds ------------------------------------------------------------------

struct SeedCase {
  const char* label;
  const char* file;  // in the host image fuzzer's seed corpus
  int width, height;
  bool profile;
};

class JpegSeed : public ::testing::TestWithParam<SeedCase> {};

// The seeds stay readable files of the layouts they stand for, so that fuzzing starts
// from every path of the reader.
TEST_P(JpegSeed, ReadsWithItsSizeAndProfile) {
  const SeedCase& c = GetParam();
  zvhost::HostImage image;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(std::string(ZV_HOST_IMAGE_SEEDS) + "/" + c.file, &image, &error)) << error;
  EXPECT_EQ(image.width, c.width);
  EXPECT_EQ(image.height, c.height);
  EXPECT_EQ(!image.icc.empty(), c.profile);
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegSeed,
                         ::testing::Values(SeedCase{"baseline", "rgb8-baseline.jpg", 16, 12, false},
                                           SeedCase{"subsampled", "rgb8-subsampled.jpg", 19, 13, false},
                                           SeedCase{"progressive", "rgb8-progressive.jpg", 16, 12, false},
                                           SeedCase{"grey", "grey8.jpg", 16, 12, false},
                                           SeedCase{"restartMarkers", "rgb8-restart.jpg", 24, 24, false},
                                           SeedCase{"profile", "rgb8-iccp.jpg", 8, 8, true},
                                           SeedCase{"turnedByExif", "rgb8-exif-turned.jpg", 12, 16, false},
                                           SeedCase{"arithmetic", "rgb8-arithmetic.jpg", 16, 12, false},
                                           SeedCase{"arithmeticProgressive", "rgb8-arithmetic-progressive.jpg", 16, 12, false},
                                           SeedCase{"noEndMarker", "rgb8-no-end-marker.jpg", 16, 12, false},
                                           SeedCase{"progressiveNoEndMarker", "rgb8-progressive-no-end-marker.jpg", 16, 12, false},
                                           SeedCase{"profileChunkMissing", "rgb8-iccp-missing-chunk.jpg", 8, 8, false},
                                           SeedCase{"profileChunkRepeated", "rgb8-iccp-repeated-chunk.jpg", 8, 8, false},
                                           SeedCase{"markerStorm", "rgb8-marker-storm.jpg", 12, 16, true},
                                           SeedCase{"profilePiecesOverTheBound", "rgb8-iccp-257-pieces.jpg", 8, 8, false}),
                         zvtest::ParamName());

// ---- the Exif block itself ---------------------------------------------------------------

struct ExifCase {
  const char* label;
  std::vector<std::uint8_t> block;
  int orientation;
};

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> b, std::size_t size) {
  b.resize(size);
  return b;
}

class ExifBlock : public ::testing::TestWithParam<ExifCase> {};

TEST_P(ExifBlock, OrientationIsReadWithinTheBlockOnly) {
  EXPECT_EQ(zvhost::exifOrientation(GetParam().block), GetParam().orientation);
  std::vector<std::uint8_t> changed = GetParam().block;
  zvhost::setExifOrientation(&changed, 1);
  EXPECT_EQ(zvhost::exifOrientation(changed), 1);
  EXPECT_EQ(changed.size(), GetParam().block.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExifBlock,
                         ::testing::Values(ExifCase{"littleEndian", zvtest::exifBlock(6), 6},
                                           ExifCase{"bigEndian", zvtest::exifBlock(8, true), 8},
                                           ExifCase{"empty", {}, 1},
                                           ExifCase{"notExif", {'J', 'F', 'I', 'F', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0}, 1},
                                           ExifCase{"cutInTheDirectory", cut(zvtest::exifBlock(6), 30), 1},
                                           ExifCase{"cutAfterTheHeader", cut(zvtest::exifBlock(6), 14), 1},
                                           ExifCase{"valueZero", zvtest::exifBlock(0), 1}),
                         zvtest::ParamName());

}  // namespace
