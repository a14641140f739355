// The noise window with the real engine library: a preview of a photograph with added
// Gaussian noise (sigma 10 of 255) at strength 0.5 is measurably less noisy than the
// photograph, by the engine's own noise estimate of the preview.
#include <cstring>
#include <vector>

#include <QDir>

#include "frontends/hushel/hushel_binding.h"
#include "hushel_window_support.h"
#include "tests/support/host_photo.h"
#include "tools/hushel_cli/host_noise.h"
#include "ui/zv_presets.h"

namespace {

// Adds noise to a photograph, opens the noise window on it and lets the real engine make a preview
// at strength 0.5. The window's analysis gives the noise level before, and the engine's estimate
// function, called directly on the preview, gives the level after. The window has to be analysed
// before its estimate is read, and the preview processed before it is fetched.
TEST(HushelRealEngine, APreviewAtHalfStrengthIsLessNoisy) {
  ZvEngineSpec spec = hushel::noiseEngineSpec();
  spec.searchFolders = {QStringLiteral(ZV_HUSHEL_ENGINE_DIR)};
  spec.useLoaderPath = false;
  auto holder = std::make_unique<ZvImProc>(spec);
  auto estimate = holder->entry<hushel::ZvHu4NoiseEstFn>("zvHu4NoiseEst");
  ASSERT_NE(estimate, nullptr);

  HostPicture photo = loadHostPhoto("astronaut.png", PS_RGB8, 100, 60, 320, 240);
  ASSERT_EQ(photo.width, 320);
  zvhushel::addHostNoise(photo.bytes.data(), std::size_t(photo.rowBytes), photo.width, photo.height, 1, 10.0, 7);
  // Made after the noise is added, so the display copy and the photo bytes handed to the window
  // show the same picture.
  QImage display(photo.width, photo.height, QImage::Format_ARGB32);
  rgb8ToQImage(photo.width, photo.height, photo.bytes.data(), photo.rowBytes, display.bits(),
               int(display.bytesPerLine()));
  const hushel::Record record = hushel_test::recordWith({{"MST", 0.5}});
  hushel::MyMainWindow window(ZvWindowImage{photo.width, photo.height, display.bits(), int(display.bytesPerLine()),
                                            photo.bytes.data(), photo.rowBytes, PS_RGB8},
                              reinterpret_cast<const piParam*>(&record));
  ASSERT_TRUE(window.doPreProcessing(false));
  const float before = window.noiseEstimate().level[0];

  // The preview covers the whole photograph, so both estimates look at the same area.
  window.imageData()->setInRectDec(QRect(0, 0, photo.width, photo.height), 1);
  window.imageData()->doProc(window.currentParams());
  const QImage* preview = window.imageData()->processedImage();
  ASSERT_NE(preview, nullptr);
  // The preview is a QImage, while the estimate reads a PSImage; it is converted back to the
  // photograph's own RGB layout and row length.
  std::vector<unsigned char> rgb(std::size_t(photo.rowBytes) * photo.height);
  qImageToRgb8(photo.width, photo.height, preview->constBits(), int(preview->bytesPerLine()), rgb.data(),
               photo.rowBytes);
  PSImage image{};
  image.type = PS_RGB8;
  image.data = rgb.data();
  image.rowBytes = photo.rowBytes;
  image.width = photo.width;
  image.height = photo.height;
  Hu4NoiseEstimate after{};
  ASSERT_EQ(estimate(&image, &after), 1);
  std::printf("luma noise estimate: photograph %.5f, preview %.5f\n", before, after.sigmaY);
  // Measured 0.0237 -> 0.0024 (a tenth); asserted: below 0.15 of the photograph's.
  EXPECT_LT(after.sigmaY, 0.15f * before);
}

}  // namespace
