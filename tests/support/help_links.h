// For tests of a help menu: the desktop's opener replaced by one that notes each address
// and answers as the test says, and a product's install folder in the test's registry
// with the user's guides it should hold.
#pragma once

#include <cstring>
#include <string>

#include <QDir>
#include <QFile>
#include <QList>
#include <QUrl>

#include <gtest/gtest.h>

#include "platform/win/registry.h"
#include "ui/zv_dialogs.h"

namespace zvtest {

class NotingUrlOpener {
public:
  NotingUrlOpener() : previous_(zvui::setUrlOpener([this](const QUrl& url) { return note(url); })) {}
  ~NotingUrlOpener() { zvui::setUrlOpener(previous_); }
  NotingUrlOpener(const NotingUrlOpener&) = delete;
  NotingUrlOpener& operator=(const NotingUrlOpener&) = delete;

  // The addresses handed over, in order.
  const QList<QUrl>& urls() const { return urls_; }
  // What the opener answers from now on: opened, or nothing opened it.
  void answer(bool opens) { opens_ = opens; }

private:
  bool note(const QUrl& url) {
    urls_.append(url);
    return opens_;
  }
  zvui::UrlOpener previous_;
  QList<QUrl> urls_;
  bool opens_ = true;
};

// The default value of an install key under HKLM.
inline void writeInstallFolder(const char* key, const std::string& folder) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &h, nullptr), ERROR_SUCCESS);
  const auto* bytes = reinterpret_cast<const BYTE*>(folder.c_str());
  ASSERT_EQ(RegSetValueEx(h, "", REG_SZ, bytes, DWORD(folder.size() + 1)), ERROR_SUCCESS);
  RegCloseKey(h);
}

// An install folder at root with a Docs folder holding the named guide (none for null);
// returned with a slash at its end.
inline std::string makeInstallFolder(const std::string& root, const char* guide) {
  const std::string folder = root + "/";
  EXPECT_TRUE(QDir().mkpath(QString::fromStdString(folder + "Docs")));
  if (guide) {
    QFile pdf(QString::fromStdString(folder + "Docs/" + guide));
    EXPECT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
  }
  return folder;
}

}  // namespace zvtest
