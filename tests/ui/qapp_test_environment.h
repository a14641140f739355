// The one QApplication of a UI test program, created before the first test and
// destroyed after the last. Each test program registers it once under its own name.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

class QApplicationEnvironment : public ::testing::Environment {
public:
  // scaleFactor, when given, is set as QT_SCALE_FACTOR before the application starts.
  explicit QApplicationEnvironment(const char* programName, const char* scaleFactor = nullptr)
      : m_name(programName), m_scaleFactor(scaleFactor) {}

  void SetUp() override {
    if (!QApplication::instance()) {
      if (m_scaleFactor)
        qputenv("QT_SCALE_FACTOR", m_scaleFactor);
      // QApplication keeps argc and argv: both live in this environment, which gtest
      // deletes only after TearDown.
      m_argv[0] = m_name.data();
      m_app = new QApplication(m_argc, m_argv);
    }
  }
  void TearDown() override {
    delete m_app;
    m_app = nullptr;
  }

private:
  QByteArray m_name;
  const char* m_scaleFactor;
  int m_argc = 1;
  char* m_argv[2] = {nullptr, nullptr};
  QApplication* m_app = nullptr;
};
