// The mask model against the real masking library: undo steps of strokes, fills and
// computes, the selection that limits every edit, the local recompute's box, the view
// image per display mode, and the compute's answers (boxes recorded, not shown).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "frontends/matuk/mask_image_data.h"
#include "tests/frontends/matuk/real_masking_engine.h"
#include "testkit/matting_composite.h"
#include "tests/support/param_names.h"
#include "testkit/png_rgb.h"
#include "ui/zv_dialogs.h"

namespace {

using matuktest::realEngine;
using matuktest::engine;

using matuk::ZvImageData;

// The shared blocks: B, G, R, A pixels and the mask plane with padded rows.
struct Blocks {
  int width, height, colourBpl, maskBpl;
  std::vector<std::uint8_t> colour, mask;
  // Both strides exceed the pixel data, so code that confuses width with stride reads the wrong
  // pixels. For w = 120 the colour rows take 488 bytes and the mask rows (127 / 4) * 4 + 4 = 128.
  Blocks(int w, int h, std::uint8_t maskFill) : width(w), height(h), colourBpl(4 * w + 8), maskBpl((w + 7) / 4 * 4 + 4) {
    colour.assign(std::size_t(colourBpl) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &colour[std::size_t(y) * colourBpl + 4 * x];
        // The casts wrap modulo 256: blue goes from 255 at x = 51 to 4 at x = 52, green from 255
        // at y = 85 to 2 at y = 86.
        p[0] = std::uint8_t(x * 5), p[1] = std::uint8_t(y * 3), p[2] = std::uint8_t(200 - x), p[3] = 255;
      }
    mask.assign(std::size_t(maskBpl) * h, maskFill);
  }
  std::uint8_t& at(int x, int y) { return mask[std::size_t(y) * maskBpl + x]; }
  // Counts only the first width bytes of each row. The padding holds maskFill too and would
  // inflate the count of that value.
  int count(std::uint8_t v) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      n += int(std::count(mask.begin() + std::ptrdiff_t(y) * maskBpl, mask.begin() + std::ptrdiff_t(y) * maskBpl + width, v));
    return n;
  }
};

class MaskModel : public ::testing::Test {
protected:
  // The engine is shared between tests, so the levels are set here again for each one. The signals
  // are connected before setImage runs, which is why the status it reports is the first entry in
  // statuses.
  MaskModel() : blocks(120, 90, TRIMAP_CUT), data(engine(), nullptr) {
    engine().keepLevel = 255;
    engine().cutLevel = 0;
    // Message boxes are answered with Ok and their text is kept, so no test waits for a user. The
    // handler captures this, so the destructor has to put the previous one back.
    previous = zvui::setBoxHandler([this](const zvui::BoxRequest& r) {
      boxes.push_back(r.text);
      return QMessageBox::Ok;
    });
    QObject::connect(&data, &ZvImageData::historyStatusChange, [this](int s) { statuses.push_back(s); });
    QObject::connect(&data, &ZvImageData::updateView, [this](QRect& r) { updates.push_back(r); });
  }
  ~MaskModel() override { zvui::setBoxHandler(previous); }
  // Not gtest's SetUp: each test calls it by hand, after any painting of the mask that should
  // belong to the first stored state.
  void setUp() {
    ASSERT_EQ(data.setImage(blocks.width, blocks.height, blocks.colour.data(), blocks.colourBpl, blocks.mask.data(),
                            blocks.maskBpl),
              0);
  }
  // A complete stroke: one segment, then the closing call, which passes kDrawEndOfStroke in place
  // of a radius. Without that second call no undo step is taken.
  void stroke(QPoint a, QPoint b, int radius, int cls) {
    data.drawAlphaLine(a, b, radius, cls);
    QPoint end = b;
    data.drawAlphaLine(end, end, ZvImageData::kDrawEndOfStroke, cls);
  }
  // Tells whether the plane's bytes changed, so a step back to an identical plane would also count
  // as no undo.
  bool undo() {
    const std::vector<std::uint8_t> before = blocks.mask;
    data.historyRequest(2);
    return blocks.mask != before;
  }

  // Declared before data, so it is built first and destroyed last: the model works on these
  // buffers through the pointers given to setImage.
  Blocks blocks;
  ZvImageData data;
  zvui::BoxHandler previous;
  std::vector<QString> boxes;
  std::vector<int> statuses;
  std::vector<QRect> updates;
};

TEST_F(MaskModel, UndoRightAfterStartIsRefused) {
  setUp();
  EXPECT_EQ(statuses, std::vector<int>{0});
  EXPECT_FALSE(undo());
}

TEST_F(MaskModel, StrokeIsOneUndoStep) {
  setUp();
  // A copy of the whole buffer, so the comparison after undo covers the row padding as well.
  const std::vector<std::uint8_t> shim = blocks.mask;
  QPoint a(10, 10), b(40, 12), c(60, 30);
  data.drawAlphaLine(a, b, 3, TRIMAP_CLASS_KEEP);
  data.drawAlphaLine(b, c, 3, TRIMAP_CLASS_KEEP);
  EXPECT_EQ(statuses.size(), 1u) << "segments push nothing";
  EXPECT_EQ(blocks.at(40, 12), TRIMAP_KEEP);
  // The update covers the last segment only, grown by the radius 3 plus 2: 40 - 5 = 35 and 12 - 5
  // = 7 up to 60 + 5 = 65 and 30 + 5 = 35.
  EXPECT_EQ(updates.back(), QRect(QPoint(35, 7), QPoint(65, 35)));
  data.drawAlphaLine(c, c, ZvImageData::kDrawEndOfStroke, TRIMAP_CLASS_KEEP);
  EXPECT_EQ(statuses.back(), 1);
  EXPECT_TRUE(undo());
  EXPECT_EQ(blocks.mask, shim) << "undo gives back the plane the filter module supplied";
  EXPECT_EQ(statuses.back(), 2);
}

TEST_F(MaskModel, FillThatChangesNothingTakesNoStep) {
  setUp();
  QPoint p(30, 30);
  data.drawAlphaFlood(p, TRIMAP_CLASS_CUT);
  EXPECT_EQ(statuses.size(), 1u);
  data.drawAlphaFlood(p, TRIMAP_CLASS_KEEP);
  EXPECT_EQ(statuses.size(), 2u);
  EXPECT_EQ(blocks.count(TRIMAP_KEEP), 120 * 90);
}

// The selection limits brush discs, fills, fill all and compute; a fill started outside
// it does nothing.
TEST_F(MaskModel, SelectionLimitsEveryEdit) {
  setUp();
  // The corners are inclusive: columns 20 to 59 and rows 20 to 49, which makes the 40 * 30 pixels
  // counted below.
  QRect selection(QPoint(20, 20), QPoint(59, 49));
  data.setRoi(selection);
  stroke({0, 35}, {119, 35}, 2, TRIMAP_CLASS_KEEP);
  EXPECT_EQ(blocks.at(19, 35), TRIMAP_CUT);
  EXPECT_EQ(blocks.at(20, 35), TRIMAP_KEEP);
  EXPECT_EQ(blocks.at(60, 35), TRIMAP_CUT);
  QPoint outside(70, 35);
  const std::size_t steps = statuses.size();
  data.drawAlphaFlood(outside, TRIMAP_CLASS_COMPUTE);
  EXPECT_EQ(statuses.size(), steps);
  QPoint inside(25, 25);
  data.drawAlphaFlood(inside, TRIMAP_CLASS_COMPUTE);
  EXPECT_EQ(blocks.at(25, 25), TRIMAP_COMPUTE);
  EXPECT_EQ(blocks.at(10, 10), TRIMAP_CUT);
  // Overwrites whatever the brush and the fill left in the selection. The count runs over the
  // whole plane, so it also shows that no pixel outside became COMPUTE.
  data.setAlpha(TRIMAP_CLASS_COMPUTE);
  EXPECT_EQ(blocks.count(TRIMAP_COMPUTE), 40 * 30);
  EXPECT_EQ(updates.back(), selection);
}

// Segments of a stroke that left the view reach the engine unchanged, far outside and
// negative coordinates included; the engine clips the discs to the plane.
struct OutsideCase {
  const char* name;
  QPoint p0, p1;
  int radius;
  int keptPixels;                  // KEEP pixels afterwards
  QPoint keptPixel, untouchedPixel;
};

class OutsideSegment : public MaskModel, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(OutsideSegment, IsClippedByTheEngine) {
  const OutsideCase& c = GetParam();
  setUp();
  QPoint p0 = c.p0, p1 = c.p1;
  data.drawAlphaLine(p0, p1, c.radius, TRIMAP_CLASS_KEEP);
  EXPECT_EQ(blocks.count(TRIMAP_KEEP), c.keptPixels);
  // With no kept pixel the case leaves keptPixel at (0, 0), which is the pixel expected to stay
  // CUT, so the check is skipped.
  if (c.keptPixels > 0) { EXPECT_EQ(blocks.at(c.keptPixel.x(), c.keptPixel.y()), TRIMAP_KEEP); }
  EXPECT_EQ(blocks.at(c.untouchedPixel.x(), c.untouchedPixel.y()), TRIMAP_CUT);
  QPoint end = c.p1;
  data.drawAlphaLine(end, end, ZvImageData::kDrawEndOfStroke, TRIMAP_CLASS_KEEP);
  EXPECT_EQ(statuses.back(), 1) << "the release ends the stroke";
}

// Radius 2 around row 45 marks rows 43 to 47, so 120 * 5 pixels, and row 42 is the first one
// untouched. Radius 0 marks a single pixel where the last line ends, in the plane's corner.
INSTANTIATE_TEST_SUITE_P(
    Segments, OutsideSegment,
    ::testing::Values(OutsideCase{"all_above_left", {-5000, -4000}, {-300, -20}, 6, 0, {}, {0, 0}},
                      OutsideCase{"across_the_plane", {-100000, 45}, {100000, 45}, 2, 120 * 5, {0, 43}, {0, 42}},
                      OutsideCase{"from_far_below_right", {90000, 80000}, {119, 89}, 0, 1, {119, 89}, {118, 88}}),
    zvtest::ParamName());

struct MarginCase {
  const char* name;
  QRect changed;
  QRect expected;
};

class LocalRecomputeBox : public ::testing::TestWithParam<MarginCase> {};

TEST_P(LocalRecomputeBox, GrowsByTheMargins) {
  EXPECT_EQ(matuk::localRecomputeBox(GetParam().changed, QRect(0, 0, 1000, 800)), GetParam().expected);
}

// Each axis gets its own margin. A size of 10 grows by 64 on both sides (300 - 64 = 236, 309 + 64
// = 373), 33 by 66 and 50 by 82. In the clipped case 789 + 64 = 853 is cut to the last row, 799.
INSTANTIATE_TEST_SUITE_P(
    Widths, LocalRecomputeBox,
    ::testing::Values(MarginCase{"ten_wide", QRect(300, 300, 10, 10), QRect(QPoint(236, 236), QPoint(373, 373))},
                      MarginCase{"thirty_three_wide", QRect(300, 300, 33, 10), QRect(QPoint(234, 236), QPoint(398, 373))},
                      MarginCase{"fifty_wide", QRect(300, 300, 50, 50), QRect(QPoint(218, 218), QPoint(431, 431))},
                      MarginCase{"clipped_to_the_image", QRect(5, 770, 20, 20), QRect(QPoint(0, 706), QPoint(88, 799))}),
    zvtest::ParamName());

// The Olvex brush: a stroke that changes nothing computes and pushes nothing; one that
// changes pixels is computed around them and is one undo step with its recompute.
TEST_F(MaskModel, LocalRecompute) {
  // Painted before setUp, so the first state has CUT on the left and KEEP from column 60 on. The
  // stroke below runs along that border and leaves marks of both classes beside it.
  for (int y = 0; y < 90; ++y)
    for (int x = 60; x < 120; ++x) blocks.at(x, y) = TRIMAP_KEEP;
  setUp();
  QPoint p(10, 40);
  data.drawAlphaLine(p, p, ZvImageData::kDrawLocalRecompute, TRIMAP_CLASS_COMPUTE);
  EXPECT_EQ(statuses.size(), 1u) << "nothing changed, nothing computed";
  QPoint a(60, 20), b(60, 70);
  data.drawAlphaLine(a, b, 4, TRIMAP_CLASS_COMPUTE);
  data.drawAlphaLine(b, b, ZvImageData::kDrawLocalRecompute, TRIMAP_CLASS_COMPUTE);
  // One entry from setImage and one for the stroke together with its recompute.
  EXPECT_EQ(statuses.size(), 2u) << "stroke and recompute: one step";
  EXPECT_TRUE(boxes.empty());
  EXPECT_LT(blocks.count(TRIMAP_COMPUTE), 46) << "the stroke's pixels (about 460) were computed";
  EXPECT_EQ(data.roi(), QRect(QPoint(0, 0), QPoint(119, 89))) << "the selection is back";
}

TEST_F(MaskModel, TooFewMarksCannotCompute) {
  setUp();
  // Turns the whole plane to COMPUTE, which leaves no KEEP or CUT pixel to compute from.
  data.setAlpha(TRIMAP_CLASS_COMPUTE);
  data.compute(0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].startsWith("<h3>Cannot Compute</h3>"));
  EXPECT_EQ(statuses.back(), 1) << "a refused compute still takes a step";
}

// Mode 0 shows the colour image alone; the overlay tints it; the same mode again does nothing.
TEST_F(MaskModel, DisplayModes) {
  setUp();
  // A reference, not a copy, so the pixels read after modeChange are the new ones. The overlay
  // pixel has to be saved before the switch.
  const QImage& view = *data.viewImage();
  const QRgb overlay = view.pixel(5, 5);
  QRect whole(0, 0, 120, 90);
  data.modeChange(whole, 0);
  EXPECT_EQ(view.pixel(5, 5), data.colourImage()->pixel(5, 5));
  EXPECT_NE(overlay, view.pixel(5, 5));
  const std::size_t n = updates.size();
  data.modeChange(whole, 0);
  EXPECT_EQ(updates.size(), n);
  // A null rectangle asks for the whole image.
  QRect null;
  data.requestUpdate(null);
  EXPECT_EQ(updates.back(), whole);
}

// Compute on the matting composite reaches the engine's own alpha error.
TEST(MaskModelCompute, CompositeReachesTheEnginesError) {
  const RgbImage fg = loadPngRgb(ZV_TEST_DATA_DIR "/astronaut.png");
  const RgbImage bg = loadPngRgb(ZV_TEST_DATA_DIR "/chelsea.png");
  const zvtest::MattingComposite comp =
      zvtest::makeMattingComposite(cropRgb(fg, 180, 40, 200, 150), cropRgb(bg, 120, 60, 200, 150));
  Blocks blocks(comp.width, comp.height, 0);
  for (int y = 0; y < comp.height; ++y)
    for (int x = 0; x < comp.width; ++x) {
      // The composite's planes are packed without padding, so they need their own index beside the
      // padded strides of the blocks.
      const std::size_t i = std::size_t(y) * comp.width + x;
      std::uint8_t* p = &blocks.colour[std::size_t(y) * blocks.colourBpl + 4 * x];
      p[0] = comp.blue[i], p[1] = comp.green[i], p[2] = comp.red[i];
      blocks.at(x, y) = comp.trimap[i];
    }
  ZvImageData data(engine(), nullptr);
  ASSERT_EQ(data.setImage(comp.width, comp.height, blocks.colour.data(), blocks.colourBpl, blocks.mask.data(),
                          blocks.maskBpl),
            0);
  engine().highQuality = 0;
  data.compute(0);
  // Copied row by row into a packed array, the layout of the composite's planes, because the mask
  // rows carry padding.
  std::vector<unsigned char> alpha(std::size_t(comp.width) * comp.height);
  for (int y = 0; y < comp.height; ++y)
    for (int x = 0; x < comp.width; ++x) alpha[std::size_t(y) * comp.width + x] = blocks.at(x, y);
  EXPECT_LT(comp.unknownMae(alpha), 32.0) << "as the engine on its own (30.99)";
  EXPECT_EQ(engine().computed, 1);
}

}  // namespace
