// Creates the QApplication once for all tests of the program and reaches into the
// test engine library.
#include "qt_test_env.h"
#include "qapp_test_environment.h"

#include <QDir>
#include <QLibrary>
#include <gtest/gtest.h>

#include "ui/brivo/brivo_product.h"

namespace {

// Registers the QApplication for this test program and reaches the test engine by resolving its
// exported functions by name from one shared library object.
[[maybe_unused]] ::testing::Environment* const g_env =
    ::testing::AddGlobalTestEnvironment(new QApplicationEnvironment("zvui_tests"));

QLibrary& engineLibrary() {
  static QLibrary library(QDir(testEngineFolder()).filePath("libzvuitestengine.so"));
  // A failed load is reported as a test failure, yet the library is still returned, so the callers
  // below must cope with a null symbol.
  if (!library.isLoaded() && !library.load())
    ADD_FAILURE() << "test engine not loadable: " << library.errorString().toStdString();
  return library;
}

}  // namespace

QString testEngineFolder() { return QStringLiteral(ZV_TEST_ENGINE_DIR); }

ZvEngineSpec testEngineSpec() {
  ZvEngineSpec spec = adjustmentEngineSpec();
  spec.baseName = QStringLiteral("zvuitestengine");
  spec.searchFolders = {testEngineFolder()};
  spec.useLoaderPath = false;
  return spec;
}

const ZvTestEngineCall& testEngineState() {
  using StateFn = decltype(&zvTestEngineState);
  // Stands in when the symbol cannot be resolved, so callers still get a valid reference, to a
  // zeroed record.
  static const ZvTestEngineCall empty{};
  auto fn = reinterpret_cast<StateFn>(engineLibrary().resolve("zvTestEngineState"));
  return fn ? *fn() : empty;
}

void resetTestEngine(int runResult) {
  using ResetFn = decltype(&zvTestEngineReset);
  if (auto fn = reinterpret_cast<ResetFn>(engineLibrary().resolve("zvTestEngineReset")))
    fn(runResult);
}
