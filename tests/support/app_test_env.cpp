// One application object for the whole test program (the program's own class, so that
// its key handling and failure guard are what the tests see), created before the tests
// run; HOME, TMP and the registry file point into a folder of the test program's own.
#include "tests/support/app_test_env.h"

#include <stdlib.h>

#include <filesystem>

#include <QStandardPaths>
#include <gtest/gtest.h>

#include "ui/zv_app.h"

namespace {

std::vector<zvui::BoxRequest> g_boxes;
std::string g_root;
ZVApp* g_app = nullptr;

}  // namespace

ZVApp& testApp() { return *g_app; }
const std::vector<zvui::BoxRequest>& shownBoxes() { return g_boxes; }
void clearBoxes() { g_boxes.clear(); }

std::string freshFolder(const char* tag) {
  static int n = 0;
  const std::string dir = g_root + "/" + tag + std::to_string(++n);
  std::filesystem::create_directories(dir);
  return dir;
}

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/zvbrivoappXXXXXX";
  g_root = mkdtemp(tmpl);
  ::setenv("HOME", g_root.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
  ::setenv("TMP", (g_root + "/tmp").c_str(), 1);
  std::filesystem::create_directories(g_root + "/tmp");
  ::setenv("ZV_REGISTRY_FILE", (g_root + "/registry.txt").c_str(), 1);
  ::setenv("USERNAME", "zvtest", 1);
  ::unsetenv("ZVTRACE");
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int qtArgc = 1;
  static char name[] = "zvbrivo_app_tests";
  static char* qtArgv[] = {name, nullptr};
  QStandardPaths::setTestModeEnabled(true);
  g_app = new ZVApp(qtArgc, qtArgv);
  zvui::setBoxHandler([](const zvui::BoxRequest& request) {
    g_boxes.push_back(request);
    return QMessageBox::Ok;
  });
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  zvui::setBoxHandler({});
  delete g_app;
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
  return rc;
}
