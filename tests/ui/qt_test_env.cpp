// Creates the QApplication once for all tests of the program and reaches into the
// test engine library.
#include "qt_test_env.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <gtest/gtest.h>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (!QApplication::instance()) {
      static int argc = 1;
      static char name[] = "zvui_tests";
      static char* argv[] = {name, nullptr};
      m_app = new QApplication(argc, argv);
    }
  }
  void TearDown() override {
    delete m_app;
    m_app = nullptr;
  }

private:
  QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

QLibrary& engineLibrary() {
  static QLibrary library(QDir(testEngineFolder()).filePath("libzvuitestengine.so"));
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
  using StateFn = const ZvTestEngineCall* (*)();
  static const ZvTestEngineCall empty{};
  auto fn = reinterpret_cast<StateFn>(engineLibrary().resolve("zvTestEngineState"));
  return fn ? *fn() : empty;
}

void resetTestEngine(int runResult) {
  using ResetFn = void (*)(int);
  if (auto fn = reinterpret_cast<ResetFn>(engineLibrary().resolve("zvTestEngineReset")))
    fn(runResult);
}
