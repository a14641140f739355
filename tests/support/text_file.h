// Small files written and read whole by tests (preset files, descriptors): bytes as
// given, no conversion.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zvtest {

// True when every byte was written.
inline bool writeTextFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The whole file, or an empty text when it cannot be read.
inline QByteArray readTextFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace zvtest
