// Creates the QApplication once for the preset tests and records message boxes.
#include "presets_test_env.h"

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    if (!QApplication::instance()) {
      static int argc = 1;
      static char name[] = "zvui_presets_test";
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

}  // namespace

BoxRecorder::BoxRecorder() {
  m_previous = zvui::setBoxHandler([this](const zvui::BoxRequest& r) {
    boxes.push_back(r);
    if (answers.empty())
      return QMessageBox::Ok;
    QMessageBox::StandardButton b = answers.front();
    answers.erase(answers.begin());
    return b;
  });
}

BoxRecorder::~BoxRecorder() { zvui::setBoxHandler(std::move(m_previous)); }

bool writeText(const QString& path, const QByteArray& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QByteArray readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
