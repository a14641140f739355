// What every program answers on its command line, by one rule: 0 when done, 1 when the
// work failed, 2 for bad input (an option, an input file it cannot use) said in one
// line; --help answers the usage on standard output and does nothing else; a bad option
// gets one line that points at --help. Tiny files declaring huge images are refused by
// every driver and zvhost before anything large is allocated (each took 0.8 to 3.9 GB), and
// so are tiny files whose tags claim the same bytes many times over; metadata beyond the
// budget of what a file may carry besides its pixels is dropped and said.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/address_limit_rows.h"
#include "tests/support/bomb_samples.h"
#include "tests/support/child_process.h"
#include "tests/support/image_file_samples.h"
#include "tests/support/jpeg_samples.h"
#include "tests/support/metadata_samples.h"
#include "tests/support/host_photo.h"
#include "tests/support/param_names.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "imageio/host_image.h"

#ifndef ZV_PEAK_RSS_LIMIT_MB
#define ZV_PEAK_RSS_LIMIT_MB 100
#endif

namespace {

const std::string kBin = ZV_BIN_DIR;
const std::string kData = ZV_TEST_DATA_DIR;

// Words of a command line; "{bad}", "{dir}", "{good}", "{trimap}" and "{bin}" are
// replaced by the input under test, the run's folder, a photograph, its trimap and the
// build's program folder.
std::vector<std::string> commandLine(const std::string& program, const std::string& words, const std::string& dir,
                                     const std::string& bad) {
  std::vector<std::string> argv{kBin + "/" + program};
  std::string text = words;
  const std::pair<const char*, std::string> fields[] = {{"{bad}", bad},
                                                        {"{dir}", dir},
                                                        {"{good}", kData + "/astronaut.png"},
                                                        {"{trimap}", kData + "/astronaut-trimap.png"},
                                                        {"{bin}", kBin}};
  for (const auto& [field, value] : fields)
    for (std::size_t at; (at = text.find(field)) != std::string::npos;) text.replace(at, std::strlen(field), value);
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find(' ', begin);
    if (end == std::string::npos) end = text.size();
    if (end > begin) argv.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return argv;
}

// Files of the run's folder other than its captured output.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class ToolAnswers : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_FALSE(dir_.path.empty());
  }
  // zvhost's run in a world of its own: the registry naming the adjustment program, its
  // settings and its exchange's blocks in the run's folder, the product's defaults in
  // defaults.desc there.
  void enterHostWorld(zvtest::ScopedEnv* env) {
    for (const char* name : {"TMP", "HOME", "XDG_CONFIG_HOME"}) env->set(name, dir_.path);
    env->set("ZV_REGISTRY_FILE", dir_.path + "/registry.txt");
    env->set("ZVTRACE", std::nullopt);
    ASSERT_EQ(zvtest::runProgram({kBin + "/zvregister", kBin, "zvbrivo4_x64"}, dir_.path).exitCode, 0);
    ASSERT_EQ(zvtest::runProgram({kBin + "/zvbrivo4_defaults", dir_.path + "/defaults.desc"}, dir_.path).exitCode, 0);
  }
  // 160 x 160 of the astronaut (with its profile when `profile`), and trimap.png for it in
  // the run's folder.
  void smallPhotoAndTrimap(zvhost::HostImage* photo, bool profile) {
    zvhost::HostImage astronaut;
    std::string error;
    ASSERT_TRUE(zvhost::readImage(kData + "/astronaut.png", &astronaut, &error)) << error;
    photo->allocate(160, 160, 1);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x)
        for (int ch = 0; ch < 3; ++ch) photo->setSample(x, y, ch, astronaut.sample(x + 180, y + 60, ch));
    if (profile) {
      ASSERT_FALSE(astronaut.icc.empty());
      photo->icc = astronaut.icc;
    }
    std::vector<std::uint8_t> trimap(160 * 160, 127);
    for (int i = 0; i < 160 * 30; ++i) trimap[i] = 0;
    for (int i = 160 * 100; i < 160 * 130; ++i) trimap[i] = 255;
    ASSERT_TRUE(zvhost::writeGreyImage(dir_.path + "/trimap.png", 160, 160, trimap, &error)) << error;
  }
  zvtest::TempFolder dir_{"zvanswer"};
};

// ---- input files a program cannot use ----------------------------------------------

struct ProgramCase {
  const char* label;
  const char* program;
  const char* words;  // "{bad}" is the input under test, written as "{dir}/out.png" is not
  bool sizeFirst = false;  // checks the declared size against another image before reading
};

struct InputCase {
  const char* label;
  const char* name;                  // in the run's folder
  std::string (*bytes)();            // null: no file at all
  const char* reason;                // part of the error line
  const char* sizeReason = nullptr;  // the line instead where the declared size is checked first
};

const ProgramCase kReaders[] = {
    {"brivo", "zvbrivo_cli", "{bad} {dir}/out.png"},
    {"hushel", "zvhushel_cli", "{bad} {dir}/out.png"},
    {"hushelEstimate", "zvhushel_cli", "--estimate {bad}"},
    {"finora", "zvfinora_cli", "{bad} {dir}/out.png"},
    {"koblet", "zvkoblet_cli", "{bad} {dir}/out.png"},
    {"matukImage", "zvmatuk_cli", "--trimap {trimap} {bad} {dir}/out.png"},
    {"matukTrimap", "zvmatuk_cli", "--trimap {bad} {good} {dir}/out.png", true},
    {"matukTruth", "zvmatuk_cli", "--truth {bad} --trimap {trimap} {good} {dir}/out.png", true},
    {"videoPan", "zvvideo", "convert pan:{bad} {dir}/out%02d.png"},
    {"host", "zvhost", "--plugin {bin}/zvbrivo4ps_x64.8bf --in {bad} --out {dir}/out.png"},
};

constexpr const char* kOtherSize = "is 16384 x 16384, the image 512 x 512";

const InputCase kBadInputs[] = {
    {"png16384SquareRgba16TenBytesOfData", "big.png", [] { return zvtest::pngDeclaringDepth(16384, 16384, 16, 6); },
     "damaged PNG", kOtherSize},
    {"png16384SquareRgb8TenBytesOfData", "big8.png", [] { return zvtest::pngDeclaringDepth(16384, 16384, 8, 2); },
     "damaged PNG", kOtherSize},
    {"tiff16384SquareRgb16OneShortStrip", "big.tif", [] { return zvtest::tiffDeclaring(16384, 16384, 16, 3, 64); },
     "damaged TIFF", kOtherSize},
    {"jpeg16384SquareBaseline", "big.jpg", [] { return zvtest::jpegDeclaring(16384, 16384); }, "damaged JPEG",
     kOtherSize},
    {"jpeg16384SquareProgressive", "bigp.jpg", [] { return zvtest::jpegDeclaring(16384, 16384, true); },
     "damaged JPEG", kOtherSize},
    // Valid, 213 bytes, arithmetic-coded: each program decoded it whole (2.4 to 5.9 GB).
    {"jpeg16384SquareFlatArithmetic", "flat.jpg", [] { return zvtest::jpegFlatArithmeticBomb(); },
     "cannot plausibly hold a 16384 x 16384 image", kOtherSize},
    // Valid and small, coded without a bound on what they decode to (or one far too loose):
    // each program decoded them whole (1.2 to 3.9 GB, up to minutes), refused now by the
    // pixel limit, which they name.
    {"tiffJpegStripArithmetic16384Square", "strip.tif", [] { return zvtest::tiffArithmeticJpegStrip(16384, 16384); },
     "ZV_MAX_IMAGE_PIXELS", kOtherSize},
    {"tiffZstd16384Square", "zstd.tif", [] { return zvtest::tiffFlatCoded(16384, 16384, 8, 3, COMPRESSION_ZSTD); },
     "ZV_MAX_IMAGE_PIXELS", kOtherSize},
    {"tiffLzmaGrey12000Square", "lzma.tif", [] { return zvtest::tiffFlatCoded(12000, 12000, 8, 1, COMPRESSION_LZMA); },
     "ZV_MAX_IMAGE_PIXELS", "is 12000 x 12000, the image 512 x 512"},
    {"jpegArithmeticNoiseSquare16384Square", "noise.jpg",
     [] { return zvtest::jpegArithmeticNoiseSquare(16384, 16384, 200); }, "ZV_MAX_IMAGE_PIXELS", kOtherSize},
    {"pngOneBit16384Square", "onebit.png", [] { return zvtest::pngFlatOneBit(16384, 16384); }, "ZV_MAX_IMAGE_PIXELS",
     kOtherSize},
    // 424 KB whose 2000 tags all point at one block of 400 KB: libtiff read them as 800 MB
    // in every program.
    {"tiffTagsSharingOneBlock", "tags.tif", [] { return zvtest::tiffWithSharedTagValues(16, 16, 2000, 400000); },
     "the values of its tags come to"},
    {"missing", "none.png", nullptr, "none.png"},
    {"notAnImage", "text.png", [] { return std::string("no image at all\n"); }, "not a PNG, TIFF or JPEG"},
};

using RefusedParam = std::tuple<ProgramCase, InputCase>;

class RefusedInput : public ToolAnswers, public ::testing::WithParamInterface<RefusedParam> {};

TEST_P(RefusedInput, StatusTwoOneReasonLittleMemoryNoOutput) {
  const auto& [program, input] = GetParam();
  const std::string bad = dir_.path + "/" + input.name;
  if (input.bytes) {
    ASSERT_TRUE(zvtest::writeBytes(bad, input.bytes()));
  }
  const zvtest::ProgramAnswer a = zvtest::runProgram(commandLine(program.program, program.words, dir_.path, bad),
                                                     dir_.path);
  EXPECT_EQ(a.exitCode, 2) << a.err;
  const char* reason = program.sizeFirst && input.sizeReason ? input.sizeReason : input.reason;
  EXPECT_NE(a.err.find(reason), std::string::npos) << a.err;
  EXPECT_LT(a.peakRssKb, ZV_PEAK_RSS_LIMIT_MB * 1024L) << "kilobytes at the peak";
  const std::vector<std::string> expected = input.bytes ? std::vector<std::string>{input.name}
                                                        : std::vector<std::string>{};
  EXPECT_EQ(filesIn(dir_.path), expected) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedInput, ::testing::Combine(::testing::ValuesIn(kReaders),
                                                                 ::testing::ValuesIn(kBadInputs)),
                         [](const ::testing::TestParamInfo<RefusedParam>& info) {
                           return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
                         });

// A valid trimap or true alpha of another size than the image, flat grey 16384 x 16384
// in 3 MB, is refused from its header: read whole first, it took 1.2 GB.
class OtherSizeMask : public ToolAnswers, public ::testing::WithParamInterface<const char*> {};

TEST_P(OtherSizeMask, IsRefusedBeforeItsSamplesAreRead) {
  const std::string mask = dir_.path + "/mask.jpg";
  ASSERT_TRUE(zvtest::writeBytes(mask, zvtest::jpegFlat(zvtest::JpegSample{}.sized(16384, 16384).grey(), 128)));
  std::string words = GetParam();
  words.replace(words.find("{mask}"), 6, mask);
  const zvtest::ProgramAnswer a = zvtest::runProgram(commandLine("zvmatuk_cli", words, dir_.path, ""), dir_.path);
  EXPECT_EQ(a.exitCode, 2) << a.err;
  EXPECT_NE(a.err.find(kOtherSize), std::string::npos) << a.err;
  EXPECT_LT(a.peakRssKb, ZV_PEAK_RSS_LIMIT_MB * 1024L) << "kilobytes at the peak";
  EXPECT_EQ(filesIn(dir_.path), std::vector<std::string>{"mask.jpg"}) << "nothing is written";
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherSizeMask,
                         ::testing::Values("--trimap {mask} {good} {dir}/out.png",
                                           "--truth {mask} --trimap {trimap} {good} {dir}/out.png"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "trimap" : "trueAlpha");
                         });

// ---- metadata over the budget ------------------------------------------------------------

// A small PNG whose texts or profile inflate to far more than the file holds (each program
// took 1.9 to 3.8 GB and up to 14 s, and wrote the texts into its result) is read with them
// dropped, which standard error says, and the result carries none of them.
const ProgramCase kMetadataReaders[] = {
    {"brivo", "zvbrivo_cli", "{bad} {dir}/out.png"},
    {"hushel", "zvhushel_cli", "{bad} {dir}/out.png"},
    {"finora", "zvfinora_cli", "{bad} {dir}/out.png"},
    {"koblet", "zvkoblet_cli", "{bad} {dir}/out.png"},
    {"videoPan", "zvvideo", "convert pan:{bad}:0,0 --frames 1 {dir}/out%02d.png"},
    {"host", "zvhost", "--plugin {bin}/zvbrivo4ps_x64.8bf --in {bad} --out {dir}/out.png --play {dir}/defaults.desc --no-dialog"},
};

struct MetadataInput {
  const char* label;
  std::string (*bytes)();
  const char* dropped;  // what standard error says was dropped
};

using zvtest::PngMetadataChunk;

// 160 x 160, the smallest image every driver takes (the noise measure wants 148 a side).
const MetadataInput kMetadataInputs[] = {
    {"png60zTXtOf16MB",
     [] { return zvtest::pngWithInflatingChunks(160, 160, PngMetadataChunk::CompressedText, 60, 16000000); },
     "60 zTXt chunks dropped"},
    {"png60CompressedITXtOf16MB",
     [] { return zvtest::pngWithInflatingChunks(160, 160, PngMetadataChunk::CompressedInternationalText, 60, 16000000); },
     "60 iTXt chunks dropped"},
    {"pngProfileOf16MB", [] { return zvtest::pngWithInflatingChunks(160, 160, PngMetadataChunk::Profile, 1, 16000000); },
     "1 colour profile dropped"},
};

using MetadataParam = std::tuple<ProgramCase, MetadataInput>;

class MetadataOverTheBudget : public ToolAnswers, public ::testing::WithParamInterface<MetadataParam> {};

TEST_P(MetadataOverTheBudget, IsDroppedSaidAndLeftOutOfTheResult) {
  const auto& [program, input] = GetParam();
  zvtest::ScopedEnv env;
  ASSERT_NO_FATAL_FAILURE(enterHostWorld(&env));
  const std::string bad = dir_.path + "/hostile.png";
  ASSERT_TRUE(zvtest::writeBytes(bad, input.bytes()));
  const zvtest::ProgramAnswer a = zvtest::runProgram(commandLine(program.program, program.words, dir_.path, bad),
                                                     dir_.path);
  EXPECT_EQ(a.exitCode, 0) << a.err;
  EXPECT_NE(a.err.find(input.dropped), std::string::npos) << a.err;
  EXPECT_LT(a.peakRssKb, ZV_PEAK_RSS_LIMIT_MB * 1024L) << "kilobytes at the peak";
  const std::string result = dir_.path + (program.program == std::string("zvvideo") ? "/out00.png" : "/out.png");
  zvhost::HostImage image;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(result, &image, &error)) << error;
  EXPECT_TRUE(image.metadata.png.texts.empty());
  EXPECT_TRUE(image.icc.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MetadataOverTheBudget,
                         ::testing::Combine(::testing::ValuesIn(kMetadataReaders), ::testing::ValuesIn(kMetadataInputs)),
                         [](const ::testing::TestParamInfo<MetadataParam>& info) {
                           return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
                         });

// ---- storms of markers -------------------------------------------------------------------

// A JPEG photograph with tens of thousands of small markers after its start: every program
// took seconds for it (a minute for 160,000), libjpeg saving them in time that grew with the
// square of their count. Read now in about the time of the same file without them, keeping
// its profile, it runs as that file does.
// The readers of the metadata's table, and the noise measure and the matting driver's image
// and true alpha ("{photo}" and "{trimapFile}": the photograph without the markers, its trimap).
const ProgramCase kMoreStormReaders[] = {
    {"hushelEstimate", "zvhushel_cli", "--estimate {bad}"},
    {"matukImage", "zvmatuk_cli", "-q --trimap {trimapFile} {bad} {dir}/out.png"},
    {"matukTruth", "zvmatuk_cli", "-q --truth {bad} --trimap {trimapFile} {photo} {dir}/out.png"},
};

std::vector<ProgramCase> stormReaders() {
  std::vector<ProgramCase> readers(std::begin(kMetadataReaders), std::end(kMetadataReaders));
  readers.insert(readers.end(), std::begin(kMoreStormReaders), std::end(kMoreStormReaders));
  return readers;
}

struct StormInput {
  const char* label;
  int count;
  std::string (*marker)(int i);
  const char* said;  // null: nothing about the file; else what standard error says of it
};

const StormInput kStormInputs[] = {
    {"twoByteApp1", 60000, [](int) { return zvtest::jpegMarker(0xE1, std::string(2, '\0')); }, nullptr},
    {"profilePiecesOneOfOne", 40000, [](int) { return zvtest::jpegMarker(0xE2, zvtest::profilePiece(1, 1, "abcd")); },
     "colour profile is damaged"},
};

// More processor time than the file without its markers takes, in seconds, that a storm
// may cost: it cost 1.8 to 4 s more.
constexpr double kStormCpuAllowance = 1.0;

using StormParam = std::tuple<ProgramCase, StormInput>;

class MarkerStorm : public ToolAnswers, public ::testing::WithParamInterface<StormParam> {};

TEST_P(MarkerStorm, CostsNoMoreThanTheFileWithoutIt) {
  const auto& [program, input] = GetParam();
  zvtest::ScopedEnv env;
  ASSERT_NO_FATAL_FAILURE(enterHostWorld(&env));
  // The photograph with its profile and an Exif block.
  zvhost::HostImage photo;
  ASSERT_NO_FATAL_FAILURE(smallPhotoAndTrimap(&photo, true));
  photo.metadata.jpeg.exif = zvtest::exifBlock(1);
  const std::string photoPath = dir_.path + "/photo.jpg", stormPath = dir_.path + "/storm.jpg";
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(photoPath, photo, &error)) << error;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(zvhost::readFileBytes(photoPath, &bytes));
  const std::string storm = zvtest::jpegWithManyMarkers(std::string(bytes.begin(), bytes.end()), input.count,
                                                        zvtest::MarkerPlace::AfterTheStart, input.marker);
  ASSERT_TRUE(zvtest::writeBytes(stormPath, storm));

  const auto run = [&](const std::string& input) {
    std::string words = program.words;
    for (const auto& [field, value] : {std::pair<std::string, std::string>{"{photo}", photoPath},
                                       {"{trimapFile}", dir_.path + "/trimap.png"}})
      for (std::size_t at; (at = words.find(field)) != std::string::npos;) words.replace(at, field.size(), value);
    return zvtest::runProgram(commandLine(program.program, words, dir_.path, input), dir_.path);
  };
  const zvtest::ProgramAnswer plain = run(photoPath);
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_EQ(plain.err.find("photo.jpg:"), std::string::npos) << plain.err;
  const zvtest::ProgramAnswer a = run(stormPath);
  EXPECT_EQ(a.exitCode, 0) << a.err;
  EXPECT_LT(a.cpuSeconds, plain.cpuSeconds + kStormCpuAllowance) << "processor seconds, " << plain.cpuSeconds
                                                                  << " without the markers";
  EXPECT_LT(a.peakRssKb, ZV_PEAK_RSS_LIMIT_MB * 1024L) << "kilobytes at the peak";
  if (input.said) {
    EXPECT_NE(a.err.find("storm.jpg: the JPEG file's " + std::string(input.said)), std::string::npos) << a.err;
  } else {
    EXPECT_EQ(a.err.find("storm.jpg:"), std::string::npos) << a.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkerStorm,
                         ::testing::Combine(::testing::ValuesIn(stormReaders()), ::testing::ValuesIn(kStormInputs)),
                         [](const ::testing::TestParamInfo<StormParam>& info) {
                           return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
                         });

// ---- where the result goes --------------------------------------------------------------

struct OutputCase {
  const char* label;
  const char* program;
  const char* words;     // "{photo}" is a small photograph in the run's folder, "{link}" a dangling link
  int exitCode;
  bool photoReplaced;    // false: the photograph keeps every byte
};

class OutputPlace : public ToolAnswers, public ::testing::WithParamInterface<OutputCase> {};

// An OUTPUT naming the input is written through a temporary file and renamed over it (or
// refused where the result is another kind of image); a dangling link as OUTPUT stays a
// link, its file made where it points (it was replaced by a regular file).
TEST_P(OutputPlace, KeepsLinksAndWritesInPlaceOnlyWhole) {
  const OutputCase& c = GetParam();
  zvhost::HostImage photo;
  ASSERT_NO_FATAL_FAILURE(smallPhotoAndTrimap(&photo, false));
  const std::string photoPath = dir_.path + "/photo.png";
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(photoPath, photo, &error)) << error;
  std::filesystem::create_directory(dir_.path + "/results");
  std::filesystem::create_symlink("results/new.png", dir_.path + "/link.png");
  std::vector<std::uint8_t> before;
  ASSERT_TRUE(zvhost::readFileBytes(photoPath, &before));

  std::string words = c.words;
  for (const auto& [field, value] : {std::pair<std::string, std::string>{"{photo}", photoPath},
                                     {"{link}", dir_.path + "/link.png"},
                                     {"{trimapFile}", dir_.path + "/trimap.png"}})
    for (std::size_t at; (at = words.find(field)) != std::string::npos;) words.replace(at, field.size(), value);
  const zvtest::ProgramAnswer a = zvtest::runProgram(commandLine(c.program, words, dir_.path, ""), dir_.path);
  EXPECT_EQ(a.exitCode, c.exitCode) << a.err;

  EXPECT_TRUE(std::filesystem::is_symlink(dir_.path + "/link.png"));
  std::vector<std::uint8_t> after;
  ASSERT_TRUE(zvhost::readFileBytes(photoPath, &after));
  EXPECT_EQ(after != before, c.photoReplaced);
  zvhost::HostImage back;
  EXPECT_TRUE(zvhost::readImage(photoPath, &back, &error)) << error;
  EXPECT_EQ(back.width, 160);
  const bool toLink = std::string(c.words).find("{link}") != std::string::npos;
  EXPECT_EQ(std::filesystem::exists(dir_.path + "/results/new.png"), toLink && c.exitCode == 0);
  std::vector<std::string> expected{"link.png", "photo.png", "results", "trimap.png"};
  EXPECT_EQ(filesIn(dir_.path), expected) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputPlace,
    ::testing::Values(OutputCase{"brivoInPlace", "zvbrivo_cli", "--saturation 2 -q {photo} {photo}", 0, true},
                      OutputCase{"hushelInPlace", "zvhushel_cli", "--add-noise 5 {photo} {photo}", 0, true},
                      OutputCase{"finoraInPlace", "zvfinora_cli", "-q {photo} {photo}", 0, true},
                      OutputCase{"kobletInPlace", "zvkoblet_cli", "-q {photo} {photo}", 0, true},
                      OutputCase{"matukOverItsImage", "zvmatuk_cli", "-q --trimap {trimapFile} {photo} {photo}", 2,
                                 false},
                      OutputCase{"brivoThroughADanglingLink", "zvbrivo_cli", "-q {photo} {link}", 0, false},
                      OutputCase{"hushelThroughADanglingLink", "zvhushel_cli", "--add-noise 5 {photo} {link}", 0,
                                 false},
                      OutputCase{"finoraThroughADanglingLink", "zvfinora_cli", "-q {photo} {link}", 0, false},
                      OutputCase{"kobletThroughADanglingLink", "zvkoblet_cli", "-q {photo} {link}", 0, false},
                      OutputCase{"matukThroughADanglingLink", "zvmatuk_cli", "-q --trimap {trimapFile} {photo} {link}",
                                 0, false}),
    zvtest::ParamName());

// ---- under an address-space limit ----------------------------------------------------

// Every driver and every product through zvhost under an address-space limit on every core,
// its workers' stacks taking twice the limit between them (tests/support/address_limit_rows.h),
// on a photograph of a megapixel: it computes on the threads that fit, where the runtime
// ended it with "Thread creation failed" (the detail driver on a 24-megapixel JPEG under 1.5
// to 2 GB after 35 s; the products' programs with "plug-in has crashed"). Each run is
// bounded by processor time.
struct LimitProgram {
  const char* label;
  const char* program;
  const char* words;         // "{bad}" is the photograph
  const char* registered;    // the product program zvhost's module starts, or null
  const char* product;       // its defaults (zvbrivo4_defaults --product), played back
  const char* result;        // what the run writes in its folder
};

const LimitProgram kLimitPrograms[] = {
    {"brivo", "zvbrivo_cli", "-q {bad} {dir}/out.png", nullptr, nullptr, "out.png"},
    {"hushel", "zvhushel_cli", "{bad} {dir}/out.png", nullptr, nullptr, "out.png"},
    {"hushelEstimate", "zvhushel_cli", "--estimate {bad}", nullptr, nullptr, nullptr},
    {"finora", "zvfinora_cli", "-q {bad} {dir}/out.png", nullptr, nullptr, "out.png"},
    {"koblet", "zvkoblet_cli", "-q {bad} {dir}/out.png", nullptr, nullptr, "out.png"},
    {"kobletRgb3", "zvkoblet_cli", "-q --export rgb3 {bad} {dir}/out.png", nullptr, nullptr, "out.png"},
    {"videoDeinterlace", "zvvideo", "di -q --frames 4 pan:{bad} {dir}/out.y4m", nullptr, nullptr, "out.y4m"},
    {"videoRez2x", "zvvideo", "rez2x -q --frames 4 pan:{bad} {dir}/out.y4m", nullptr, nullptr, "out.y4m"},
    {"hostBrivo", "zvhost", "--plugin {bin}/zvbrivo4ps_x64.8bf --in {bad} --out {dir}/out.png --play {dir}/play.desc --no-dialog",
     "zvbrivo4_x64", "brivo", "out.png"},
    {"hostFinora", "zvhost", "--plugin {bin}/zvfinora2ps_x64.8bf --in {bad} --out {dir}/out.png --play {dir}/play.desc --no-dialog",
     "zvfinora2_x64", "finora", "out.png"},
    {"hostHushel", "zvhost", "--plugin {bin}/zvhushel4ps_x64.8bf --in {bad} --out {dir}/out.png --play {dir}/play.desc --no-dialog",
     "zvhushel4_x64", "hushel", "out.png"},
    {"hostKoblet", "zvhost", "--plugin {bin}/zvkoblet4ps_x64.8bf --in {bad} --out {dir}/out.png --play {dir}/play.desc --no-dialog",
     "zvkoblet4_x64", "koblet", "out.png"},
    {"hostGlemo", "zvhost", "--plugin {bin}/zvglemo3ps_x64.8bf --in {bad} --out {dir}/out.png --play {dir}/play.desc --no-dialog",
     "zvglemo3_x64", "glemo", "out.png"},
};

using LimitParam = std::tuple<LimitProgram, zvtest::AddressLimitRow>;

class ProgramUnderLimit : public ToolAnswers, public ::testing::WithParamInterface<LimitParam> {};

TEST_P(ProgramUnderLimit, ComputesOnTheThreadsThatFit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit of a few GB can hold it";
#endif
  const auto& [program, row] = GetParam();
  // zvhost's run in a world of its own, as in the metadata rows above.
  zvtest::ScopedEnv env;
  for (const char* name : {"TMP", "HOME", "XDG_CONFIG_HOME"}) env.set(name, dir_.path);
  env.set("ZV_REGISTRY_FILE", dir_.path + "/registry.txt");
  env.set("ZVTRACE", std::nullopt);
  if (program.registered) {
    ASSERT_EQ(zvtest::runProgram({kBin + "/zvregister", kBin, program.registered}, dir_.path).exitCode, 0);
    ASSERT_EQ(zvtest::runProgram({kBin + "/zvbrivo4_defaults", "--product", program.product, dir_.path + "/play.desc"},
                                 dir_.path)
                  .exitCode,
              0);
  }
  const std::string photo = dir_.path + "/photo.png";
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(photo, mirroredHostImage("astronaut.png", 1024, 1024), &error)) << error;
  const zvtest::ProgramAnswer a = zvtest::runChild(commandLine(program.program, program.words, dir_.path, photo),
                                                   dir_.path, 20000, zvtest::addressLimitSetting(row.gigabytes));
  EXPECT_EQ(a.exitCode, 0) << "-1: ended by a signal, -2: past its processor time\n" << a.err;
  EXPECT_FALSE(zvtest::speaksOfThreads(a.err)) << a.err;
  EXPECT_EQ(a.err.find("crashed"), std::string::npos) << a.err;
  if (program.result) {
    EXPECT_TRUE(std::filesystem::exists(dir_.path + "/" + program.result));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramUnderLimit,
                         ::testing::Combine(::testing::ValuesIn(kLimitPrograms),
                                            ::testing::ValuesIn(zvtest::addressLimitRows())),
                         [](const ::testing::TestParamInfo<LimitParam>& info) {
                           return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).name;
                         });

// Each driver under limits from 16 MB to 96 MB, where sooner or later nothing fits: every
// run computes, or ends with a status and a line that says memory ran out. Before, the
// noise driver died on a signal inside its kd-tree's pool (40 MB), and answered
// "the noise reduction failed (-898)" or "stopped by an unexpected failure" elsewhere.
struct TightProgram {
  const char* label;
  const char* program;
  const char* words;  // "{bad}" is the photograph
};

class DriverWhereNothingFits : public ToolAnswers, public ::testing::WithParamInterface<TightProgram> {};

TEST_P(DriverWhereNothingFits, SaysThatMemoryRanOut) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no limit of a few MB can hold it";
#endif
  const TightProgram& program = GetParam();
  const std::string photo = dir_.path + "/photo.png";
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(photo, mirroredHostImage("astronaut.png", 1024, 1024), &error)) << error;
  int refused = 0;
  for (int megabytes = 16; megabytes <= 96; megabytes += 8) {
    zvtest::ChildSetting setting;
    setting.extraEnv = {"OMP_NUM_THREADS=4", "OMP_WAIT_POLICY=passive"};
    setting.addressSpaceBytes = (long long)megabytes << 20;
    const zvtest::ProgramAnswer a =
        zvtest::runChild(commandLine(program.program, program.words, dir_.path, photo), dir_.path, 20000, setting);
    SCOPED_TRACE(std::to_string(megabytes) + " MB: " + a.err);
    ASSERT_GE(a.exitCode, 0) << "-1: ended by a signal, -2: past its time";
    if (a.exitCode == 0) continue;
    ++refused;
    EXPECT_NE(a.err.find("not enough memory"), std::string::npos);
    EXPECT_EQ(a.err.find("unexpected failure"), std::string::npos);
    EXPECT_EQ(a.err.find("Failed to allocate"), std::string::npos);
  }
  EXPECT_GT(refused, 0) << "the smallest limit should leave nothing to compute with";
}

INSTANTIATE_TEST_SUITE_P(Cases, DriverWhereNothingFits,
                         ::testing::Values(TightProgram{"brivo", "zvbrivo_cli", "-q {bad} {dir}/out.png"},
                                           TightProgram{"hushel", "zvhushel_cli", "{bad} {dir}/out.png"},
                                           TightProgram{"finora", "zvfinora_cli", "-q {bad} {dir}/out.png"},
                                           TightProgram{"koblet", "zvkoblet_cli", "-q {bad} {dir}/out.png"}),
                         zvtest::ParamName());

// ---- --help -----------------------------------------------------------------------------

struct HelpCase {
  const char* label;
  const char* program;
  const char* words;
};

class Help : public ToolAnswers, public ::testing::WithParamInterface<HelpCase> {};

// The usage and nothing else: no file (a descriptor file named "--help" was written),
// no image opened, no window.
TEST_P(Help, AnswersTheUsageAndDoesNothingElse) {
  const HelpCase& c = GetParam();
  const zvtest::ProgramAnswer a = zvtest::runProgram(commandLine(c.program, c.words, dir_.path, ""), dir_.path);
  EXPECT_EQ(a.exitCode, 0) << a.err;
  EXPECT_EQ(a.out.rfind(std::string("usage: ") + c.program, 0), 0u) << a.out;
  EXPECT_EQ(a.err, "");
  EXPECT_TRUE(filesIn(dir_.path).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Help,
    ::testing::Values(HelpCase{"zvbrivo_cli", "zvbrivo_cli", "--help"}, HelpCase{"zvhushel_cli", "zvhushel_cli", "--help"},
                      HelpCase{"zvfinora_cli", "zvfinora_cli", "--help"}, HelpCase{"zvkoblet_cli", "zvkoblet_cli", "--help"},
                      HelpCase{"zvmatuk_cli", "zvmatuk_cli", "--help"}, HelpCase{"zvvideo", "zvvideo", "--help"}, HelpCase{"zvhost", "zvhost", "--help"},
                      HelpCase{"zvregister", "zvregister", "--help"}, HelpCase{"zvbrivo4_defaults", "zvbrivo4_defaults", "--help"},
                      HelpCase{"zvicaction", "zvicaction", "--help"}, HelpCase{"zvdraw_icons", "zvdraw_icons", "--help"},
                      HelpCase{"zvbrivo4_x64", "zvbrivo4_x64", "--help"}, HelpCase{"zvfinora2_x64", "zvfinora2_x64", "--help"},
                      HelpCase{"zvglemo3_x64", "zvglemo3_x64", "--help"}, HelpCase{"zvkoblet4_x64", "zvkoblet4_x64", "--help"},
                      HelpCase{"zvhushel4_x64", "zvhushel4_x64", "--help"}, HelpCase{"zvmatuk2_x64", "zvmatuk2_x64", "--help"},
                      // Asked for among other words, help still comes first.
                      HelpCase{"zvbrivo4_defaultsAfterAFile", "zvbrivo4_defaults", "{dir}/d.bin --help"},
                      HelpCase{"zvbrivo4_x64AfterAnImage", "zvbrivo4_x64", "{good} --help"}, HelpCase{"zvbrivo_cliShortAfterFiles", "zvbrivo_cli", "{good} {dir}/o.png -h"}),
    zvtest::ParamName());

// ---- a bad command line -------------------------------------------------------------

struct BadLineCase {
  const char* label;
  const char* program;
  const char* words;
};

class BadCommandLine : public ToolAnswers, public ::testing::WithParamInterface<BadLineCase> {};

// One line naming the fault and pointing at --help (the whole usage followed it).
TEST_P(BadCommandLine, OneLineThatPointsAtHelp) {
  const BadLineCase& c = GetParam();
  const zvtest::ProgramAnswer a = zvtest::runProgram(commandLine(c.program, c.words, dir_.path, ""), dir_.path);
  EXPECT_EQ(a.exitCode, 2) << a.err;
  EXPECT_EQ(std::count(a.err.begin(), a.err.end(), '\n'), 1) << a.err;
  EXPECT_EQ(a.err.rfind(std::string(c.program) + ": ", 0), 0u) << a.err;
  EXPECT_NE(a.err.find("see " + std::string(c.program) + " --help"), std::string::npos) << a.err;
  EXPECT_EQ(a.out, "");
  EXPECT_TRUE(filesIn(dir_.path).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    ::testing::Values(BadLineCase{"brivoUnknownOption", "zvbrivo_cli", "--no-such-option 1 {good} {dir}/o.png"},
                      BadLineCase{"brivoNoFiles", "zvbrivo_cli", ""},
                      BadLineCase{"hushelUnknownOption", "zvhushel_cli", "--no-such-option 1 {good} {dir}/o.png"},
                      BadLineCase{"finoraUnknownCode", "zvfinora_cli", "--XYZ 1 {good} {dir}/o.png"},
                      BadLineCase{"kobletUnknownOption", "zvkoblet_cli", "--no-such-option 1 {good} {dir}/o.png"},
                      BadLineCase{"matukNoTrimap", "zvmatuk_cli", "{good} {dir}/o.png"},
                      BadLineCase{"videoUnknownMode", "zvvideo", "nomode {good} {dir}/o.y4m"},
                      BadLineCase{"videoUnknownOption", "zvvideo", "convert --no-such-option 1 {good} {dir}/o.y4m"},
                      BadLineCase{"videoOutputNamesNoFrame", "zvvideo", "convert pan:{good} {dir}/o.png"},
                      BadLineCase{"hostUnknownOption", "zvhost", "--no-such-option"},
                      BadLineCase{"hostNoPlugin", "zvhost", "--in {good}"},
                      BadLineCase{"hostValueMissing", "zvhost", "--plugin"},
                      BadLineCase{"hostBadValue", "zvhost", "--plugin x --in {good} --row-pad -5"},
                      BadLineCase{"registerUnknownOption", "zvregister", "--no-such-option {dir} zvprog"},
                      BadLineCase{"registerNoProgram", "zvregister", "{dir}"},
                      BadLineCase{"defaultsUnknownOption", "zvbrivo4_defaults", "--no-such-option"},
                      BadLineCase{"defaultsUnknownProduct", "zvbrivo4_defaults", "--product nothing {dir}/d.bin"},
                      BadLineCase{"iconsUnknownOption", "zvdraw_icons", "--no-such-option"},
                      BadLineCase{"cactionTwoData", "zvicaction", "a b"}),
    zvtest::ParamName());

}  // namespace
