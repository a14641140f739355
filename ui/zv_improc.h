// The engine holder: loads a product's engine library by base name, resolves its exports
// in a given order, keeps the document and monitor profiles and performs the only
// display conversion of the program. One holder per process, reachable via instance().
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <QStringList>

#include "ui/engine_api.h"
#include "ui/zv_owner.h"

class QWidget;

struct ZvEngineSpec {
  QString baseName;          // "zvibrivo40": loads lib<baseName>.so
  QStringList exports;       // resolved in this order; the display conversion among them
  QStringList failureTexts{};  // thrown when export i is missing (none or empty: "Failed to get <name> function!")
  QStringList optionalExports{};  // resolved when the library has them; resolved() is null for the others
  QStringList searchFolders{}; // tried first, in order; empty: the program's own folder
  bool useLoaderPath = true; // finally the dynamic loader's search path
};

class ZvImProc {
public:
  // Loads and resolves; throws ZvTextError ("cannot load image processing engine" or
  // "Failed to get <name> function!"). The first holder built becomes instance().
  explicit ZvImProc(const ZvEngineSpec& spec);
  ~ZvImProc();
  ZvImProc(const ZvImProc&) = delete;
  ZvImProc& operator=(const ZvImProc&) = delete;

  static ZvImProc* instance();

  // A resolved export cast to its signature; null when it was not in the export list.
  template <class Fn>
  Fn entry(const char* name) const {
    return reinterpret_cast<Fn>(resolved(name));
  }
  QFunctionPointer resolved(const char* name) const;
  QString libraryFile() const { return m_libraryFile; }

  ZvBrivoRgb4Fn zvBrivoRgb4 = nullptr;
  ZvHushelEstNoiseFn zvHushelEstNoise = nullptr;
  PSImageICC2QImageFn PSImageICC2QImage = nullptr;

  // The document profile (bytes not owned; a size below 1 means none).
  void setSourceProfile(const void* bytes, int size);
  const void* sourceProfile() const { return m_srcProfile; }
  int sourceProfileSize() const { return m_srcProfileSize; }

  // Re-reads the monitor profile of the window's screen; returns its byte count.
  int refreshMonitorProfile(const QWidget* window);
  const QByteArray& monitorProfile() const { return m_monitorProfile; }

  // Colour-managed conversion of host pixels into 32-bit display rows scaled by scale;
  // returns the engine's result.
  int PS2QImage(const QWidget* window, PSImage* image, unsigned char* bits, int bytesPerLine, int width,
                int height, float scale);

private:
  std::unique_ptr<QLibrary> m_library;
  QString m_libraryFile;
  QByteArray m_monitorProfile;
  int m_srcProfileSize = 0;
  const void* m_srcProfile = nullptr;
  QStringList m_names;
  std::vector<QFunctionPointer> m_entries;
};

// Builds the holder; on failure shows the critical box "Cannot load processing engine.
// Plug-in will terminate." captioned title and sets *exitCode to -2 (else 0).
std::unique_ptr<ZvImProc> loadEngineOrReport(const ZvEngineSpec& spec, const QString& title, int* exitCode);

// Callbacks handed to the engine (HostAllocFn, HostFreeFn, ProgressFn).
void* memAllocProc(std::size_t bytes, void* user);
void memFreeProc(void* block, void* user);
// user is the owner window (progressUser) or null: calls its showProgress and returns 1,
// so the engine is never asked to stop.
int progressProc(int done, int total, void* user);

// A job over host rows with the programs' callbacks: memAllocProc, release (memFreeProc
// by default), progressProc when showProgress (else none) and user for both.
PSJob programJob(int pixelType, int width, int height, const void* src, int srcRowBytes, void* dst, int dstRowBytes,
                 int decimation, bool showProgress, void* user, HostFreeFn release = &memFreeProc);
