// What the view shows is what OK writes, in every slider product: each product's window
// with its real engine library on a photograph larger than the view, at its first-run and
// at strong settings, the view at the image's corner, off the tile grid, in the middle and
// at the far corner, at 1:1 and at 200 % (the view then shows half as many of the image's
// own pixels each way); the preview's pixels against those of OK's result of the whole
// image under the view, through the display conversion the preview takes. A row is one
// product at one setting: its window renders the eight views one after another and then
// runs OK, as a user's run goes, so one OK serves them all.
#include "plugin/params/param_sets.h"  // ahead of Qt: a member is named like Qt's "slots" macro

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontends/finora/finora_binding.h"
#include "frontends/finora/finora_window.h"
#include "frontends/glemo/glemo_binding.h"
#include "frontends/glemo/glemo_window.h"
#include "frontends/hushel/hushel_binding.h"
#include "frontends/hushel/hushel_window.h"
#include "frontends/koblet/koblet_binding.h"
#include "frontends/koblet/koblet_window.h"
#include "tests/support/app_test_env.h"
#include "tests/support/host_photo.h"
#include "tests/support/param_names.h"
#include "tools/hushel_cli/host_noise.h"
#include "ui/brivo/brivo_product.h"
#include "ui/brivo/my_main_window.h"
#include "ui/zv_app.h"
#include "ui/zv_improc.h"

namespace {

struct Product {
  const char* name;
  zv::Product params;
  std::function<ZvEngineSpec()> engine;
  const char* engineFolder;
  std::function<std::unique_ptr<ZvMainWindow>(const ZvWindowImage&, const piParam*)> open;
  // The photograph (the astronaut mirrored to this size, Gaussian noise of sigma `noise`
  // of 255 added when above 0) and the view at 1:1.
  int width, height;
  double noise;
  int viewWidth, viewHeight;
};

template <class Window>
std::unique_ptr<ZvMainWindow> openWindow(const ZvWindowImage& image, const piParam* record) {
  return std::make_unique<Window>(image, record);
}

const Product& product(const std::string& name) {
  // The noise reduction is by far the slowest engine: its photograph is the smallest that
  // still holds its view at every position with room around it. The edge smoothing's is
  // wide enough for several of its tiles at both settings (512 and 1024 pixels), so the
  // views at the corner and in the middle filter a crop of it.
  static const Product kProducts[] = {
      {"brivo", zv::Product::Brivo, adjustmentEngineSpec, ZV_BRIVO_ENGINE_DIR, openWindow<brivo::MyMainWindow>, 600,
       400, 0, 256, 192},
      {"finora", zv::Product::Finora, finora::detailEngineSpec, ZV_FINORA_ENGINE_DIR,
       openWindow<finora::MyMainWindow>, 600, 400, 0, 256, 192},
      {"glemo", zv::Product::Glemo, glemo::edgeSmoothingEngineSpec, ZV_GLEMO_ENGINE_DIR,
       openWindow<glemo::MyMainWindow>, 1100, 240, 0, 256, 192},
      {"hushel", zv::Product::Hushel, hushel::noiseEngineSpec, ZV_HUSHEL_ENGINE_DIR, openWindow<hushel::MyMainWindow>,
       320, 240, 25, 160, 120},
      {"koblet", zv::Product::Koblet, koblet::jpegArtefactEngineSpec, ZV_KOBLET_ENGINE_DIR,
       openWindow<koblet::MyMainWindow>, 600, 400, 0, 256, 192},
  };
  for (const Product& p : kProducts)
    if (name == p.name) return p;
  throw std::invalid_argument(name);
}

// The product's record: its defaults with the settings "key=value ..." (scripting keys),
// each held to its control's range as a played-back value is.
std::vector<unsigned char> recordOf(zv::Product product, const std::string& settings) {
  const zv::ProductParamSet& set = zv::paramSet(product);
  std::vector<unsigned char> record(set.recordSize, 0);
  zv::LoadDefaultParams(set, record.data());
  std::istringstream in(settings);
  std::string item;
  while (in >> item) {
    char key[5] = {};
    if (item.size() < 6 || item[4] != '=') throw std::invalid_argument(item);
    item.copy(key, 4);
    const zv::ParamSlot* slot = set.find(zvFourCC(key));
    if (!slot) throw std::invalid_argument(item);
    zv::setSlotValue(*slot, record.data(), zv::clampToSlotRange(*slot, std::stod(item.substr(5))));
  }
  return record;
}

enum class Place { ImageCorner, OffTheGrid, Middle, FarCorner };
const Place kPlaces[] = {Place::ImageCorner, Place::OffTheGrid, Place::Middle, Place::FarCorner};
const char* const kPlaceNames[] = {"imageCorner", "offTheGrid", "middle", "farCorner"};

struct SettingsCase {
  const char* product;
  const char* settingsName;
  const char* settings;
  // The largest RMSE in levels allowed between preview and result: 0, every pixel equal,
  // for the engines that give the same result on every run; for the noise reduction, whose
  // block matching searches randomised kd-trees, a bound on the views' mean RMSE (a run's
  // eight views together vary far less than any one of them), and a looser one on each view.
  double tolerance;
  double viewTolerance = 0.0;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.product << ' ' << c.settingsName; }

// The view of w x h pixels at a place on a width x height image.
QRect viewAt(Place place, int w, int h, int width, int height) {
  switch (place) {
    case Place::ImageCorner: return QRect(0, 0, w, h);
    case Place::OffTheGrid: return QRect(37, 23, w, h);  // on no engine's tile or plane grid
    case Place::Middle: return QRect((width - w) / 2, (height - h) / 2, w, h);
    case Place::FarCorner: return QRect(width - w, height - h, w, h);
  }
  return {};
}

struct Difference {
  double rmse;
  int worst;
};

// The preview of view against the result's pixels under it, shown as the preview shows them.
Difference differenceOf(const QImage& preview, const std::vector<unsigned char>& result, int rowBytes,
                        const QRect& view) {
  QImage expected(view.size(), QImage::Format_ARGB32);
  PSImage image{};
  image.type = PS_RGB8;
  image.data = const_cast<unsigned char*>(result.data()) + std::size_t(view.top()) * rowBytes + 3 * view.left();
  image.rowBytes = rowBytes;
  image.width = view.width();
  image.height = view.height();
  ZvImProc::instance()->PS2QImage(nullptr, &image, expected.bits(), int(expected.bytesPerLine()), view.width(),
                                  view.height(), 1.0f);
  Difference d{0, 0};
  double sum = 0;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) {
      const QRgb a = preview.pixel(x, y), b = expected.pixel(x, y);
      for (const int e : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
        d.worst = std::max(d.worst, std::abs(e));
        sum += double(e) * e;
      }
    }
  d.rmse = std::sqrt(sum / (3.0 * view.width() * view.height()));
  return d;
}

class PreviewMatchesOk : public ::testing::TestWithParam<SettingsCase> {
protected:
  void TearDown() override { testApp().setMainWindow(nullptr); }
};

// One window and one OK for the eight views: each place at 1:1 and at 200 %, rendered one
// after another as a user pans and zooms, then OK.
TEST_P(PreviewMatchesOk, UnderEveryView) {
  const SettingsCase& c = GetParam();
  const Product& p = product(c.product);
  ZvEngineSpec spec = p.engine();
  spec.searchFolders = {QString::fromUtf8(p.engineFolder)};
  spec.useLoaderPath = false;
  const ZvImProc holder(spec);

  HostPicture photo = mirroredHostPhoto("astronaut.png", PS_RGB8, p.width, p.height);
  ASSERT_EQ(photo.width, p.width);
  if (p.noise > 0)
    zvhushel::addHostNoise(photo.bytes.data(), std::size_t(photo.rowBytes), photo.width, photo.height, 1, p.noise, 11);
  QImage display(photo.width, photo.height, QImage::Format_ARGB32);
  rgb8ToQImage(photo.width, photo.height, photo.bytes.data(), photo.rowBytes, display.bits(),
               int(display.bytesPerLine()));
  const std::vector<unsigned char> record = recordOf(p.params, c.settings);
  std::unique_ptr<ZvMainWindow> window =
      p.open(ZvWindowImage{photo.width, photo.height, display.bits(), int(display.bytesPerLine()), photo.bytes.data(),
                           photo.rowBytes, PS_RGB8},
             reinterpret_cast<const piParam*>(record.data()));
  ASSERT_TRUE(window->doPreProcessing(false));

  struct Shown {
    int place, zoom;
    QRect view;
    QImage preview;
  };
  std::vector<Shown> shown;
  for (int place = 0; place < 4; ++place)
    for (const int zoom : {1, 2}) {
      const QRect view = viewAt(kPlaces[place], p.viewWidth / zoom, p.viewHeight / zoom, p.width, p.height);
      window->imageData()->setInRectDec(view, 1);
      window->imageData()->doProc(window->currentParams());
      const QImage* preview = window->imageData()->processedImage();
      ASSERT_NE(preview, nullptr);
      ASSERT_EQ(preview->size(), view.size());
      shown.push_back({place, zoom, view, preview->copy()});
    }
  window->okClicked();
  ASSERT_EQ(window->resultCode(), 0);

  double rmseSum = 0.0;
  for (const Shown& s : shown) {
    const Difference d = differenceOf(s.preview, photo.bytes, photo.rowBytes, s.view);
    const std::string where = std::string(kPlaceNames[s.place]) + " at " + std::to_string(100 * s.zoom) + " %";
    std::printf("[ measured ] %s %s %s: RMSE %.3f levels, worst %d\n", c.product, c.settingsName, where.c_str(), d.rmse,
                d.worst);
    rmseSum += d.rmse;
    if (c.tolerance == 0)
      EXPECT_EQ(d.worst, 0) << where << ", RMSE " << d.rmse;
    else
      EXPECT_LE(d.rmse, c.viewTolerance) << where << ", worst " << d.worst;
  }
  if (c.tolerance != 0) {
    const double mean = rmseSum / double(shown.size());
    std::printf("[ measured ] %s %s: mean RMSE %.3f levels over %zu views\n", c.product, c.settingsName, mean, shown.size());
    EXPECT_LE(mean, c.tolerance);
  }
}

// First-run settings as the products' table gives them; strong ones as far as the
  // sliders go where a stage works on regions or tiles (no grain: it is a random field of
  // its own on every run).
const SettingsCase kSettings[] = {
      {"brivo", "firstRun", "klq_=0.5 klsd=0 ksk_=1.2", 0},
      {"brivo", "strong", "klq_=1 kdk_=2 kseq=0.8 ksk_=2 knt_=0.5", 0},
      {"finora", "firstRun", "kdk_=0.1 kdk1=0.1 kdi_=0.5", 0},
      {"finora", "strong", "kdk_=1 kdk1=1 kdk2=1 kdg_=1 kdi_=1 kdr_=2 ksk_=1", 0},
      {"glemo", "firstRun", "CIT_=4", 0},
      {"glemo", "strong", "CIT_=8 CRD_=25 CTH_=1.5 ESP_=3 ELA_=5 TKT_=1", 0},
      // Two OK runs on this photograph differ by RMSE 1.13 (first run) and 1.87 (strong);
      // the preview's block-matching tiles lie by its region's size. Over 72 runs of each
      // row at 2 threads its eight views came to RMSE 1.02-1.43 and 1.73-2.76 (a 200 % view
      // now and then reads far out), their mean over a run 1.13-1.17 and 2.00-2.17; a preview
      // that filters the view alone, off the work planes' grid, gave views of 2.09-9.92 and
      // 2.81-5.79 over 30 runs. The mean's bounds lie above the first by several times the
      // runs' own spread and under every run of the second; each view's bound is the old
      // one, above the first's worst view.
      {"hushel", "firstRun", "rmd_=1 mst_=0.7 NRB_=0.3 ngd_=0.3 asn_=1 ahn_=1 acc_=0.1 mag_=0.4", 1.25, 1.8},
      {"hushel", "strong", "mst_=1 NRB_=1 ngd_=1 asn_=1 ahn_=1 acc_=1 mag_=1 mdb_=1", 2.3, 3.0},
      {"koblet", "firstRun", "mdj_=0.5 msp_=1.01 mrd_=0.3", 0},
      {"koblet", "strong", "mdj_=1 MCM_=5 msp_=3 mrd_=3 mns_=1 acb_=1 ans_=2", 0},
  };
INSTANTIATE_TEST_SUITE_P(Products, PreviewMatchesOk, ::testing::ValuesIn(kSettings), zvtest::ParamName());

}  // namespace
