// A slider step at 1:1 in each slider product's window, off screen on a 24-megapixel
// photograph: the time from the slider's change to the refreshed view (the window's
// own road: panel, record, image data, engine, display conversion, view image), beside
// the time of the window's OK on the same photograph and settings, and their ratio. The
// view is 1280 x 960 at the image's corner, in its middle and at its far corner; each
// product starts from the run command's first-run settings and steps one of its
// sliders back and forth between two values. The real engine libraries of the build.
#include "plugin/params/param_sets.h"  // ahead of Qt: a member is named like Qt's "slots" macro

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "bench/bench_photo.h"
#include "bench/guarded_benchmark_main.h"
#include "frontends/finora/finora_binding.h"
#include "frontends/finora/finora_window.h"
#include "frontends/glemo/glemo_binding.h"
#include "frontends/glemo/glemo_window.h"
#include "frontends/hushel/hushel_binding.h"
#include "frontends/hushel/hushel_window.h"
#include "frontends/koblet/koblet_binding.h"
#include "frontends/koblet/koblet_window.h"
#include "ui/brivo/brivo_product.h"
#include "ui/brivo/my_main_window.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_improc.h"
#include "ui/zv_slider.h"
#include "ui/zv_table_panel.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kViewW = 1280, kViewH = 960;

struct Setting {
  const char* key;  // the host's four-character scripting key
  double value;
};

// One product: its engine, its window, the run command's first-run settings and the
// slider a step moves (its panel code and the two values it goes between).
struct Product {
  const char* name;
  zv::Product id;
  std::function<ZvEngineSpec()> engine;
  std::function<std::unique_ptr<ZvMainWindow>(const ZvWindowImage&, const piParam*)> open;
  std::vector<Setting> firstRun;
};

template <class Window>
std::unique_ptr<ZvMainWindow> openWindow(const ZvWindowImage& image, const piParam* record) {
  return std::make_unique<Window>(image, record);
}

const std::vector<Product>& products() {
  static const std::vector<Product> rows = {
      {"brivo", zv::Product::Brivo, adjustmentEngineSpec, openWindow<brivo::MyMainWindow>,
       {{"klq_", 0.5}, {"klsd", 0.0}, {"ksk_", 1.2}}},
      {"finora", zv::Product::Finora, finora::detailEngineSpec, openWindow<finora::MyMainWindow>,
       {{"kdk_", 0.1}, {"kdk1", 0.1}, {"kdi_", 0.5}}},
      {"glemo", zv::Product::Glemo, glemo::edgeSmoothingEngineSpec, openWindow<glemo::MyMainWindow>, {{"CIT_", 4}}},
      {"hushel", zv::Product::Hushel, hushel::noiseEngineSpec, openWindow<hushel::MyMainWindow>,
       {{"rmd_", 1}, {"mst_", 0.7}, {"NRB_", 0.3}, {"ngd_", 0.3}, {"asn_", 1}, {"ahn_", 1}, {"acc_", 0.1},
        {"mag_", 0.4}}},
      {"koblet", zv::Product::Koblet, koblet::jpegArtefactEngineSpec, openWindow<koblet::MyMainWindow>,
       {{"mdj_", 0.5}, {"msp_", 1.01}, {"mrd_", 0.3}}},
  };
  return rows;
}

// A step: the slider and its two values, and settings beyond the first run's (the
// adjustment product's noise pre-pass).
struct Step {
  const char* product;
  const char* slider;
  double from, to;
  std::vector<Setting> extra;
};

const Step kSteps[] = {
    {"brivo", "LAEQ", 0.5, 0.6, {}},
    {"brivo", "SK", 1.2, 1.5, {}},
    {"brivo", "SK", 1.2, 1.5, {{"knt_", 0.5}}},
    {"brivo", "NT", 0.5, 0.6, {{"knt_", 0.5}}},
    {"finora", "DK", 0.1, 0.3, {}},
    {"glemo", "CIT", 4, 5, {}},
    {"hushel", "MST", 0.7, 0.8, {}},
    {"koblet", "mdj_", 0.5, 0.6, {}},
};

const QRect kViews[] = {{0, 0, kViewW, kViewH},
                        {2500, 1500, kViewW, kViewH},
                        {kWidth - kViewW, kHeight - kViewH, kViewW, kViewH}};

const Product& product(const char* name) {
  for (const Product& p : products())
    if (std::string(p.name) == name) return p;
  std::abort();
}

std::vector<unsigned char> recordOf(const Product& p, const std::vector<Setting>& extra) {
  const zv::ProductParamSet& set = zv::paramSet(p.id);
  std::vector<unsigned char> record(set.recordSize);
  zv::LoadDefaultParams(set, record.data());
  for (const std::vector<Setting>* list : {&p.firstRun, &extra})
    for (const Setting& s : *list) {
      char code[5] = {};
      std::memcpy(code, s.key, 4);
      const zv::ParamSlot* slot = set.find(zvFourCC(code));
      if (!slot) {
        std::fprintf(stderr, "%s has no setting %s\n", p.name, s.key);
        std::abort();
      }
      zv::setSlotValue(*slot, record.data(), s.value);
    }
  return record;
}

// A product's window on its own copy of the photograph, with its engine, analysed as at
// start (no dialog: the pre-processing runs without showing its progress).
struct OpenWindow {
  std::vector<unsigned char> host, display;
  std::unique_ptr<ZvImProc> engine;
  std::unique_ptr<ZvMainWindow> window;
  int refreshes = 0;

  OpenWindow(const Product& p, const std::vector<Setting>& extra) {
    static const std::vector<std::uint8_t> photo = zvbench::mirroredPhoto<std::uint8_t>(kWidth, kHeight);
    host.assign(photo.begin(), photo.end());
    display.assign(std::size_t(kWidth) * kHeight * 4, 0);
    ZvEngineSpec spec = p.engine();
    spec.searchFolders = {QStringLiteral(ZV_ENGINE_DIR)};
    spec.useLoaderPath = false;
    engine = std::make_unique<ZvImProc>(spec);
    const std::vector<unsigned char> record = recordOf(p, extra);
    const ZvWindowImage image{kWidth, kHeight, display.data(), 4 * kWidth, host.data(), 3 * kWidth, PS_RGB8};
    window = p.open(image, reinterpret_cast<const piParam*>(record.data()));
    if (!window->doPreProcessing(false)) std::abort();
    QObject::connect(window->imageData(), &ZvImageData::updateView, [this] { ++refreshes; });
  }
  ~OpenWindow() {
    window.reset();
    engine.reset();
  }
  ZvSlider* slider(const char* code) const {
    for (ZvSlider* s : window->findChildren<ZvSlider*>())
      if (s->name() == QLatin1String(code)) return s;
    std::fprintf(stderr, "no slider %s\n", code);
    std::abort();
  }
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The window of the step being measured, kept from one view to the next.
std::unique_ptr<OpenWindow>& current() {
  static std::unique_ptr<OpenWindow> w;
  return w;
}

// The window's OK on a fresh window of the product (OK leaves a window spent), once per
// product and settings. The engine holder is the process's first: no other window may
// be open meanwhile.
double okSeconds(const Step& step) {
  static std::map<std::string, double> measured;
  std::string key = step.product;
  for (const Setting& s : step.extra) key += std::string(" ") + s.key + "=" + std::to_string(s.value);
  if (const auto it = measured.find(key); it != measured.end()) return it->second;
  current().reset();
  OpenWindow w(product(step.product), step.extra);
  const auto t0 = std::chrono::steady_clock::now();
  w.window->okClicked();
  const double s = seconds(std::chrono::steady_clock::now() - t0);
  measured[key] = s;
  return s;
}

void BM_SliderStep(benchmark::State& state) {
  const Step& step = kSteps[state.range(0)];
  const QRect view = kViews[state.range(1)];
  const double ok = okSeconds(step);
  static const Step* openFor = nullptr;
  if (openFor != &step || !current()) {
    current().reset();
    current() = std::make_unique<OpenWindow>(product(step.product), step.extra);
    openFor = &step;
  }
  OpenWindow& w = *current();
  ZvSlider* s = w.slider(step.slider);
  // The view at 1:1 as the window's view change sets it, and its first preview.
  w.window->imageData()->setInRectDec(view, 1);
  s->setDoubleValue(step.from);
  emit s->sliderChanged(s);
  bool up = true;
  double total = 0;
  int steps = 0;
  for (auto _ : state) {
    const int before = w.refreshes;
    s->setDoubleValue(up ? step.to : step.from);
    const auto t0 = std::chrono::steady_clock::now();
    emit s->sliderChanged(s);
    const auto t1 = std::chrono::steady_clock::now();
    if (w.refreshes == before) state.SkipWithError("the view was not refreshed");
    total += seconds(t1 - t0);
    ++steps;
    up = !up;
  }
  if (w.window->imageData()->processingRegion() != view) state.SkipWithError("the view moved");
  state.SetLabel(std::string(step.product) + " " + step.slider + (step.extra.empty() ? "" : " (noise 0.5)"));
  state.counters["ok_ms"] = 1000.0 * ok;
  state.counters["ratio"] = steps ? total / steps / ok : 0.0;
}

void viewsOfEveryStep(benchmark::internal::Benchmark* b) {
  b->ArgNames({"step", "view"});
  for (int i = 0; i < int(std::size(kSteps)); ++i)
    for (int v = 0; v < int(std::size(kViews)); ++v) b->Args({i, v});
}
BENCHMARK(BM_SliderStep)->Apply(viewsOfEveryStep)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The windows are drawn off screen wherever the benchmark runs, with settings of their own.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zvbench_preview_step"));
  // Boxes (the build tree has no install key) are answered at once.
  zvui::setBoxHandler([](const zvui::BoxRequest&) { return QMessageBox::Ok; });
  return zv::runGuardedMain(argv[0], [&] {
    const int status = zvbench::runBenchmarks(argc, argv);
    current().reset();
    return status;
  });
}
