// Exchange layouts and sizes: parameter block sizes per product, row bytes of the
// pixel block, mask and colour rows, the reader checks, the message field.
#include "plugin/ipc/ipc_layout.h"
#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zv::Product;

// In six of the rows iccOffset lies 8 bytes before the end of the block, as Brivo's 440 of 448;
// Matuk's row has 0 instead.
struct BlockCase {
  Product product;
  std::size_t elementSize;
  std::size_t iccOffset;
  const char* param;
  const char* pixels;
  const char* profile;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of BlockCase;
// without it a failed case is printed as raw bytes.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.param; }

class ParamBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ParamBlocks, SizesOffsetsAndNames) {
  const auto& c = GetParam();
  EXPECT_EQ(ipcParamBlockSize(c.product), c.elementSize);
  EXPECT_EQ(ipcIccSizeOffset(c.product), c.iccOffset);
  IpcBlockNames n = ipcBlockNames(c.product);
  // EXPECT_STREQ compares the characters, where EXPECT_EQ on two const char pointers would compare
  // addresses.
  EXPECT_STREQ(n.param, c.param);
  EXPECT_STREQ(n.pixels, c.pixels);
  EXPECT_STREQ(n.profile, c.profile);
}

// The names are pinned letter by letter: Hushel's profile block is spelled with a double l, unlike
// its other two, and Matuk's pixel and profile fields carry the mask and argb names.
INSTANTIATE_TEST_SUITE_P(
    Products, ParamBlocks,
    ::testing::Values(
        BlockCase{Product::Brivo, 448, 440, "__zelvoBrivo_param", "__zelvoBrivo_rgb", "__zelvoBrivo_srcIcc"},
        BlockCase{Product::Plenio, 432, 424, "__zelvoPlenio_param", "__zelvoPlenio_rgb", "__zelvoPlenio_srcIcc"},
        BlockCase{Product::Finora, 432, 424, "__zelvoFinora_param", "__zelvoFinora_rgb", "__zelvoFinora_srcIcc"},
        BlockCase{Product::Hushel, 368, 360, "__zelvoHushel_param", "__zelvoHushel_rgb", "__zelvoHushell_srcIcc"},
        BlockCase{Product::Koblet, 368, 360, "__zelvoKoblet_param", "__zelvoKoblet_rgb", "__zelvoKoblet_srcIcc"},
        BlockCase{Product::Glemo, 360, 352, "__zelvoGlemo_param", "__zelvoGlemo_rgb", "__zelvoGlemo_srcIcc"},
        BlockCase{Product::Matuk, 296, 0, "__zelvoMatuk_param", "__zelvoMatuk_mask", "__zelvoMatuk_argb"}),
    zvtest::ParamName());

// Ties the structs to the size table, so that a field added to one of them without a change to the
// table shows here. Plenio and Hushel are checked only through the table.
TEST(ParamBlocks, TypedBlocksMatchTheTable) {
  EXPECT_EQ(sizeof(BrivoIpcParamBlock), ipcParamBlockSize(Product::Brivo));
  EXPECT_EQ(sizeof(FinoraIpcParamBlock), ipcParamBlockSize(Product::Finora));
  EXPECT_EQ(sizeof(KobletIpcParamBlock), ipcParamBlockSize(Product::Koblet));
  EXPECT_EQ(sizeof(GlemoIpcParamBlock), ipcParamBlockSize(Product::Glemo));
  EXPECT_EQ(sizeof(MaskIpcParamBlock), ipcParamBlockSize(Product::Matuk));
}

struct RowCase {
  std::int32_t width, bpc, rowBytes;
};
class RowBytes : public ::testing::TestWithParam<RowCase> {};
// A row is the next multiple of 16 strictly above width * 3 * bpc, so an exact multiple still
// grows: 16 pixels of 1 byte need 48 and get 64, while 301 pixels of 2 bytes need 1806 and get
// 1808.
TEST_P(RowBytes, MultipleOfSixteenAndLongerThanTheRow) {
  const auto& c = GetParam();
  EXPECT_EQ(ipcRowBytes(c.width, c.bpc), c.rowBytes);
  // Refused figures give -1 and have no row to measure. Skipping them also keeps 0x7FFFFFFF * 3 *
  // 2 from overflowing the 32-bit product in the test itself.
  if (c.rowBytes > 0) {
    EXPECT_EQ(c.rowBytes % 16, 0);
    EXPECT_GT(c.rowBytes, c.width * 3 * c.bpc);
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, RowBytes,
                         ::testing::Values(RowCase{1, 1, 16}, RowCase{16, 1, 64}, RowCase{6, 2, 48},
                                           RowCase{5, 1, 16}, RowCase{6, 1, 32}, RowCase{0, 1, 16},
                                           RowCase{301, 2, 1808}, RowCase{4, 3, -1}, RowCase{-1, 1, -1},
                                           RowCase{0x7FFFFFFF, 2, -1}), zvtest::ParamName());

// A pixel block is rowBytes * height + 64, as 48 * 10 + 64 = 544. A profile adds 100 to its size,
// but an empty one gives 16. Mask rows of 5 and of 8 pixels both take 8 bytes, so an exact fit
// does not grow as a pixel row does.
TEST(BlockCounts, PixelProfileMaskAndColour) {
  EXPECT_EQ(ipcPixelBlockCount(16, 1), 80u);
  EXPECT_EQ(ipcPixelBlockCount(48, 10), 544u);
  EXPECT_EQ(ipcProfileBlockCount(3144), 3244u);
  EXPECT_EQ(ipcProfileBlockCount(0), 16u);
  EXPECT_EQ(ipcMaskRowBytes(5), 8);
  EXPECT_EQ(ipcMaskRowBytes(8), 8);
  EXPECT_EQ(ipcColourRowBytes(5), 20);
}

struct PixelCheck {
  const char* label;
  std::int32_t w, h, rowBytes, bpc;
  std::uint64_t count;
  bool ok;
};
class ReaderChecks : public ::testing::TestWithParam<PixelCheck> {};
TEST_P(ReaderChecks, RefuseFiguresThatOverrunTheBlocks) {
  const auto& c = GetParam();
  EXPECT_EQ(ipcCheckPixels(c.w, c.h, c.rowBytes, c.bpc, c.count) == nullptr, c.ok);
}
// The sound case needs 6 * 3 * 2 = 36 bytes a row and 48 * 2 + 64 = 160 in the block; 35 and 159
// are each one short. The size in hugeHeight has to be worked out in more than 32 bits: 16 *
// 0x7FFFFFFF + 64 would wrap to 48 and seem to fit into 1000.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderChecks,
                         ::testing::Values(PixelCheck{"sound", 6, 2, 48, 2, 48 * 2 + 64, true},
                                           PixelCheck{"blockShort", 6, 2, 48, 2, 48 * 2 + 63, false},
                                           PixelCheck{"rowShort", 6, 2, 35, 2, 1000, false},
                                           PixelCheck{"badSample", 6, 2, 48, 3, 1000, false},
                                           PixelCheck{"zeroWidth", 0, 2, 16, 1, 1000, false},
                                           PixelCheck{"negativeHeight", 1, -1, 16, 1, 1000, false},
                                           PixelCheck{"hugeHeight", 1, 0x7FFFFFFF, 16, 1, 1000, false}),
                         zvtest::ParamName());

TEST(ReaderChecks, ProfileAndMask) {
  EXPECT_EQ(ipcCheckProfile(0, 16), nullptr);
  EXPECT_EQ(ipcCheckProfile(100, 200), nullptr);
  EXPECT_NE(ipcCheckProfile(201, 200), nullptr);
  EXPECT_NE(ipcCheckProfile(-1, 200), nullptr);
  // For 5 by 3 pixels, mask rows of 8 need 24 and colour rows of 20 need 60, so both blocks fit
  // exactly; the last two calls make one of them a single element short.
  EXPECT_EQ(ipcCheckMask(5, 3, 20, 8, 24, 60), nullptr);
  EXPECT_NE(ipcCheckMask(5, 3, 24, 8, 24, 72), nullptr);  // colour rows not 4w
  EXPECT_NE(ipcCheckMask(5, 3, 20, 4, 24, 60), nullptr);  // mask rows narrower than w
  EXPECT_NE(ipcCheckMask(5, 3, 20, 8, 23, 60), nullptr);
  EXPECT_NE(ipcCheckMask(5, 3, 20, 8, 24, 59), nullptr);
}

// The field has 258 bytes: a write keeps at most 257 characters and a closing zero, and a read
// ends at the field's edge when there is no zero. A null text leaves an empty message.
TEST(MessageField, WritesAreCutAndReadsBounded) {
  BrivoIpcParamBlock block{};
  std::string longText(400, 'm');
  setIpcMessage(block.message, longText.c_str());
  EXPECT_EQ(ipcMessageText(block.message), std::string(257, 'm'));
  EXPECT_EQ(block.message[257], '\0');
  std::memset(block.message, 'x', sizeof block.message);  // no terminator at all
  EXPECT_EQ(ipcMessageText(block.message).size(), 258u);
  setIpcMessage(block.message, nullptr);
  EXPECT_EQ(ipcMessageText(block.message), "");
}

}  // namespace
