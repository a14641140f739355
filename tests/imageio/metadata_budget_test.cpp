// What a file carries besides its pixels is held to one budget, its own size and 2 MB more:
// small files whose texts or profile inflate a thousand times over are read with them
// dropped, at the cost of the pixels (each of these took 70 MB to 1.9 GB before), a TIFF
// whose tags all point at one block is refused before libtiff reads them (830 MB before),
// a result carries only what was kept and opens in libpng at its own limits, what is
// dropped is said in the trace, and a large real profile stays.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "imageio/host_image.h"
#include "imageio/metadata_budget.h"
#include "tests/support/child_image_read.h"
#include "tests/support/image_file_samples.h"
#include "tests/support/metadata_samples.h"
#include "tests/support/param_names.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "tests/zvutils/icc_test_profiles.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long kExtraPeakKb = 64 * 1024;  // the sanitizer's quarantine and shadow on top
#else
constexpr long kExtraPeakKb = 16 * 1024;
#endif

TEST(MetadataBudget, AllowsTheFilesOwnBytesAndTheAllowanceAndNamesWhatItDrops) {
  zvhost::MetadataBudget budget(1000);
  EXPECT_EQ(budget.limit(), 1000 + zvhost::kMetadataAllowance);
  EXPECT_EQ(budget.report("PNG"), "");
  EXPECT_TRUE(budget.take("zTXt chunk", 600));
  EXPECT_TRUE(budget.take("colour profile", budget.left()));
  EXPECT_EQ(budget.left(), 0u);
  EXPECT_TRUE(budget.take("tEXt chunk", 0));
  EXPECT_FALSE(budget.take("zTXt chunk", 1));
  EXPECT_FALSE(budget.take("zTXt chunk", 1));
  budget.drop("colour profile");
  EXPECT_EQ(budget.report("PNG"),
            "the PNG file carries more metadata than the 2 MB allowed beside its pixels (its own 1000 bytes and "
            "2 MB more): 2 zTXt chunks, 1 colour profile dropped");
  budget.dropOverCount("tEXt chunk", 1000, "texts");
  budget.dropOverCount("tEXt chunk", 1000, "texts");
  EXPECT_EQ(budget.report("PNG").substr(budget.report("PNG").find("; ")),
            "; the PNG file carries more than the 1000 texts kept: 2 tEXt chunks dropped");
  // Each count its own clause, after the budget's.
  budget.dropOverCount("profile piece", 255, "profile pieces");
  budget.dropOverCount("zTXt chunk", 1000, "texts");
  EXPECT_EQ(budget.report("PNG").substr(budget.report("PNG").find("; ")),
            "; the PNG file carries more than the 1000 texts kept: 2 tEXt chunks, 1 zTXt chunk dropped"
            "; the PNG file carries more than the 255 profile pieces kept: 1 profile piece dropped");
  zvhost::MetadataBudget large(std::uint64_t(1) << 40);
  EXPECT_EQ(large.limit(), (std::uint64_t(1) << 40) + zvhost::kMetadataAllowance);
}

TEST(MetadataBudget, SaysItsAmountsAsAReaderWould) {
  EXPECT_EQ(zvhost::byteAmount(120), "120 bytes");
  EXPECT_EQ(zvhost::byteAmount(935032), "913 KB");
  EXPECT_EQ(zvhost::byteAmount(5129336), "4.9 MB");
  EXPECT_EQ(zvhost::byteAmount(std::uint64_t(16) << 20), "16 MB");
}

// ---- hostile files --------------------------------------------------------------------

struct HostileMetadataCase {
  const char* label;
  std::string (*bytes)();
  std::string (*plain)();  // the same image without the metadata
  const char* refusal;     // null: read, with nothing of the metadata kept
};

class MetadataOverTheBudget : public ::testing::TestWithParam<HostileMetadataCase> {};

TEST_P(MetadataOverTheBudget, CostsNoMoreThanThePixelsAndKeepsNoneOfIt) {
  const HostileMetadataCase& c = GetParam();
  const std::string bytes = c.bytes();
  ASSERT_LT(bytes.size(), 1024u * 1024) << "the file is to be under 1 MB";
  zvtest::TempFolder folder;
  const std::string path = folder.path + "/hostile", plainPath = folder.path + "/plain";
  ASSERT_TRUE(zvtest::writeBytes(path, bytes));
  ASSERT_TRUE(zvtest::writeBytes(plainPath, c.plain()));
  const zvtest::ChildRead plain = zvtest::readInChild(plainPath);
  ASSERT_TRUE(plain.read) << plain.text;
  const zvtest::ChildRead a = zvtest::readInChild(path);
  ASSERT_TRUE(a.ended) << a.text;
  if (c.refusal) {
    EXPECT_FALSE(a.read);
    EXPECT_NE(a.text.find(c.refusal), std::string::npos) << a.text;
  } else {
    EXPECT_TRUE(a.read) << a.text;
    EXPECT_EQ(a.text, plain.text);
    EXPECT_EQ(a.textBytes, 0u);
    EXPECT_EQ(a.profileBytes, 0u);
  }
  EXPECT_LT(a.peakKb, plain.peakKb + kExtraPeakKb) << "kilobytes at the peak, " << plain.peakKb << " without";
}

using zvtest::PngMetadataChunk;

std::string plainPng() { return zvtest::pngWithInflatingChunks(16, 16, PngMetadataChunk::CompressedText, 0, 0); }
std::string plainTiff() { return zvtest::tiffWithSharedTagValues(16, 16, 0, 0); }

INSTANTIATE_TEST_SUITE_P(
    Cases, MetadataOverTheBudget,
    ::testing::Values(
        // 935 KB: 960 MB of text, copied into every result (1.9 to 3.8 GB in the programs).
        HostileMetadataCase{"png60zTXtOf16MB",
                            [] { return zvtest::pngWithInflatingChunks(16, 16, PngMetadataChunk::CompressedText, 60, 16000000); },
                            plainPng, nullptr},
        HostileMetadataCase{"png60CompressedITXtOf16MB",
                            [] {
                              return zvtest::pngWithInflatingChunks(16, 16, PngMetadataChunk::CompressedInternationalText,
                                                                    60, 16000000);
                            },
                            plainPng, nullptr},
        HostileMetadataCase{"png60zTXtOf16MBAfterTheImageData",
                            [] {
                              return zvtest::pngWithInflatingChunks(16, 16, PngMetadataChunk::CompressedText, 60,
                                                                    16000000, true);
                            },
                            plainPng, nullptr},
        // 25 texts of 16 MB whose streams pause with a full buffer at the end of a read
        // (800 KB: 400 MB of text kept when the pause was taken for the end).
        HostileMetadataCase{"png25zTXtOf16MBPausingAtARead",
                            [] { return zvtest::pngWithPausingTexts(16, 16, 25, 16000000); }, plainPng, nullptr},
        // 16 KB for a profile of 16 MB (70 MB before).
        HostileMetadataCase{"pngProfileOf16MB",
                            [] { return zvtest::pngWithInflatingChunks(16, 16, PngMetadataChunk::Profile, 1, 16000000); },
                            plainPng, nullptr},
        // 424 KB whose 2000 tags read as 800 MB.
        HostileMetadataCase{"tiff2000TagsSharingOneBlock",
                            [] { return zvtest::tiffWithSharedTagValues(16, 16, 2000, 400000); }, plainTiff,
                            "the values of its tags come to"},
        HostileMetadataCase{"bigTiff2000TagsSharingOneBlock",
                            [] { return zvtest::tiffWithSharedTagValues(16, 16, 2000, 400000, true); }, plainTiff,
                            "the values of its tags come to"}),
    zvtest::ParamName());

// ---- what the result and the trace say ------------------------------------------------

// libpng at its own limits, as another program reads the result: its texts and profile
// size, and whether it warned.
struct LibpngRead {
  bool read = false;
  int warnings = 0;
  std::vector<std::string> keys;
  png_uint_32 profileBytes = 0;
};

void countWarning(png_structp png, png_const_charp) { ++static_cast<LibpngRead*>(png_get_error_ptr(png))->warnings; }

LibpngRead readWithLibpngDefaults(const std::string& path) {
  LibpngRead r;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, nullptr, &countWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return r;
  }
  png_init_io(png, f);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; ++i) r.keys.push_back(texts[i].key);
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_get_iCCP(png, info, &name, &compression, &profile, &r.profileBytes);
  r.read = true;
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return r;
}

// A folder for the run's files and its trace, which the reader writes there.
struct TracedFolder {
  zvtest::TempFolder folder;
  zvtest::ScopedEnv env;
  TracedFolder() {
    env.set("HOME", folder.path);
    env.set("XDG_DOCUMENTS_DIR", std::nullopt);
    env.set("ZVTRACE", "1");
  }
  std::string trace() const {
    std::ifstream in(folder.path + "/zvtrace.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST(MetadataOverTheBudget, LeavesTheResultWithWhatWasKeptAndSaysWhatWasDroppedInTheTrace) {
  const TracedFolder traced;
  const zvtest::TempFolder& folder = traced.folder;
  // A photograph's profile and texts, then eight compressed texts of 16 MB each.
  zvhost::HostImage source;
  source.allocate(16, 16, 1);
  source.icc = zvtest::srgbProfile();
  source.metadata.png.texts = {{-1, "Title", "Sunset", "", ""}, {0, "Comment", std::string(300, 'z'), "", ""}};
  const std::string sourcePath = folder.path + "/source.png";
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(sourcePath, source, &error)) << error;
  std::ifstream in(sourcePath, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string hostile = zvtest::pngWithInflatingChunks(16, 16, PngMetadataChunk::CompressedText, 8, 16000000);
  // The hostile chunks go between the source's own and its image data.
  const std::size_t imageData = bytes.find("IDAT") - 4;
  const std::size_t first = hostile.find("zTXt") - 4, last = hostile.find("IDAT") - 4;
  bytes.insert(imageData, hostile.substr(first, last - first));
  const std::string path = folder.path + "/hostile.png";
  ASSERT_TRUE(zvtest::writeBytes(path, bytes));

  zvhost::HostImage image;
  ASSERT_TRUE(zvhost::readImage(path, &image, &error)) << error;
  EXPECT_EQ(image.icc, source.icc);
  ASSERT_EQ(image.metadata.png.texts.size(), source.metadata.png.texts.size());
  EXPECT_TRUE(image.metadata.png.texts == source.metadata.png.texts);
  const std::string result = folder.path + "/result.png";
  ASSERT_TRUE(zvhost::writeImage(result, image, &error)) << error;
  EXPECT_LT(std::filesystem::file_size(result), 16u * 1024);
  const LibpngRead other = readWithLibpngDefaults(result);
  ASSERT_TRUE(other.read);
  EXPECT_EQ(other.warnings, 0);
  EXPECT_EQ(other.keys, (std::vector<std::string>{"Title", "Comment"}));
  EXPECT_EQ(other.profileBytes, source.icc.size());

  const std::string trace = traced.trace();
  EXPECT_NE(trace.find(path + ": the PNG file carries more metadata than the"), std::string::npos) << trace;
  EXPECT_NE(trace.find("8 zTXt chunks dropped"), std::string::npos) << trace;
}

// libpng keeps each text in a list it grows a few at a time, so a file of many small texts
// costs time past their bytes: the first 1000 are kept, the others dropped and said.
TEST(MetadataOverTheBudget, KeepsTheFirstThousandTextsAndSaysTheRestAreDropped) {
  const TracedFolder traced;
  const zvtest::TempFolder& folder = traced.folder;
  std::string texts;
  for (int i = 0; i < 1100; ++i) {
    std::string text(1, 'k');
    text += '\0';
    text += std::to_string(i);
    texts += zvtest::detail::pngChunk("tEXt", text);
  }
  const std::string plain = plainPng();
  const std::size_t imageData = plain.find("IDAT") - 4;
  const std::string path = folder.path + "/texts.png";
  ASSERT_TRUE(zvtest::writeBytes(path, plain.substr(0, imageData) + texts + plain.substr(imageData)));
  zvhost::HostImage image;
  std::string error;
  ASSERT_TRUE(zvhost::readImage(path, &image, &error)) << error;
  ASSERT_EQ(image.metadata.png.texts.size(), std::size_t(zvhost::kMaxKeptTexts));
  EXPECT_EQ(image.metadata.png.texts.back().text, "999");
  const std::string trace = traced.trace();
  EXPECT_NE(trace.find("the PNG file carries more than the 1000 texts kept: 100 tEXt chunks dropped"),
            std::string::npos) << trace;
}

// ---- what a real file keeps -------------------------------------------------------------

// An RGB input profile whose colours go through a table of 65 points a side, 1.6 MB
// (larger than any we measured on photographs), as lcms writes it.
std::vector<std::uint8_t> lutProfile() {
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(p, 4.3);
  cmsSetDeviceClass(p, cmsSigInputClass);
  cmsSetColorSpace(p, cmsSigRgbData);
  cmsSetPCS(p, cmsSigLabData);
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, 65, 3, 3, nullptr);
  // A smooth table, as a measured profile's is.
  cmsStageSampleCLut16bit(
      table,
      [](const cmsUInt16Number in[], cmsUInt16Number out[], void*) -> cmsInt32Number {
        out[0] = cmsUInt16Number((in[0] + in[1] + in[2]) / 3);
        out[1] = cmsUInt16Number(32768 + (int(in[0]) - int(in[1])) / 4);
        out[2] = cmsUInt16Number(32768 + (int(in[1]) - int(in[2])) / 4);
        return TRUE;
      },
      nullptr, 0);
  // A table between identity curves, the shape lcms writes as lutAtoBType.
  cmsToneCurve* identity = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {identity, identity, identity};
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
  cmsPipelineInsertStage(lut, cmsAT_END, table);
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
  cmsWriteTag(p, cmsSigAToB0Tag, lut);
  cmsPipelineFree(lut);
  cmsFreeToneCurve(identity);
  cmsCIEXYZ white = *cmsD50_XYZ();
  cmsWriteTag(p, cmsSigMediaWhitePointTag, &white);
  return zvtest::profileBytes(p);
}

class RealMetadata : public ::testing::TestWithParam<const char*> {};

TEST_P(RealMetadata, KeepsALargeTableProfileAndTheTextsOfASmallFile) {
  zvhost::HostImage source;
  source.allocate(16, 16, 1);
  source.icc = lutProfile();
  ASSERT_GT(source.icc.size(), 1500000u);
  source.metadata = zvtest::sampleMetadata(std::string(GetParam()) == "tif");
  zvtest::TempFolder folder;
  const std::string path = folder.path + "/photo." + GetParam();
  std::string error;
  ASSERT_TRUE(zvhost::writeImage(path, source, &error)) << error;
  zvhost::HostImage image;
  ASSERT_TRUE(zvhost::readImage(path, &image, &error)) << error;
  EXPECT_EQ(image.icc, source.icc);
  if (std::string(GetParam()) != "jpg") {
    EXPECT_TRUE(image.metadata == source.metadata);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RealMetadata, ::testing::Values("png", "tif", "jpg"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
