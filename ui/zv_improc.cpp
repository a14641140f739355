// Engine holder: run-time loading of the engine library, the callbacks handed to the
// engine and the colour-managed display conversion.
#include "ui/zv_improc.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "plugin/trace/zvtrace.h"
#include "ui/monitor_profile.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_errors.h"

namespace {

// Finds the engine library, resolves its functions by name and supplies the callbacks and job
// records used to call them. The constructor does all the loading and either completes or throws,
// so a finished holder has every required export. Names and pointers sit in two parallel lists on
// which lookup by name relies. A display conversion rereads the monitor profile, pairs it with the
// document profile set earlier and calls the engine. This pointer refers to the first holder built
// without owning it, and that holder's destructor clears it.
ZvImProc* g_imProc = nullptr;

QString libraryFileIn(const QString& folder, const QString& baseName) {
  return QDir(folder).filePath(QStringLiteral("lib") + baseName + QStringLiteral(".so"));
}

}  // namespace

ZvImProc::ZvImProc(const ZvEngineSpec& spec) {
  TraceText("ZQ-ZvImProc() - load library", "begin");
  QStringList folders = spec.searchFolders;
  if (folders.isEmpty() && QCoreApplication::instance())
    folders << QCoreApplication::applicationDirPath();

  // The program's own folder first, as the engine is installed beside the program;
  // then the loader's path (the $ORIGIN run path of the program included).
  auto library = std::make_unique<QLibrary>();
  bool loaded = false;
  for (const QString& folder : folders) {
    const QString file = libraryFileIn(folder, spec.baseName);
    if (!QFileInfo::exists(file))
      continue;
    library->setFileName(file);
    // A file that exists but does not load is no error yet: the search goes on with the next
    // folder.
    if (library->load()) {
      loaded = true;
      break;
    }
  }
  if (!loaded && spec.useLoaderPath && !spec.baseName.isEmpty()) {
    // Without a directory in the name, QLibrary adds the platform's prefix and suffix itself and
    // leaves the search to the dynamic loader.
    library->setFileName(spec.baseName);
    loaded = library->load();
  }
  if (!loaded) {
    TraceText("ZQ-ZvImProc() - load library", "failure");
    throw ZvTextError("cannot load image processing engine");
  }
  m_libraryFile = library->fileName();
  m_library = std::move(library);

  for (qsizetype i = 0; i < spec.exports.size(); ++i) {
    const QString& name = spec.exports[i];
    const QByteArray latin = name.toLatin1();
    QFunctionPointer fn = m_library->resolve(latin.constData());
    if (!fn && i < spec.failureTexts.size() && !spec.failureTexts[i].isEmpty())
      throw ZvTextError(spec.failureTexts[i].toStdString());
    if (!fn)
      throw ZvTextError(("Failed to get " + latin + " function!").toStdString());
    // Both lists grow in step, so index i means the same export in each; resolved() depends on
    // that.
    m_names << name;
    m_entries.push_back(fn);
  }
  for (const QString& name : spec.optionalExports)
    if (QFunctionPointer fn = m_library->resolve(name.toLatin1().constData())) {
      m_names << name;
      m_entries.push_back(fn);
    }
  // These stay null when neither export list of the product names them, so a caller tests the
  // pointer before the call, as PS2QImage() does.
  zvBrivoRgb4 = entry<ZvBrivoRgb4Fn>("zvBrivoRgb4");
  zvHushelEstNoise = entry<ZvHushelEstNoiseFn>("zvHushelEstNoise");
  PSImageICC2QImage = entry<PSImageICC2QImageFn>(kDisplayConversionExport);
  TraceText("ZQ-ZvImProc() - load library", "end");
  if (!g_imProc)
    g_imProc = this;
}

ZvImProc::~ZvImProc() {
  // Deleting the QLibrary object leaves the library loaded until the process ends.
  if (g_imProc == this)
    g_imProc = nullptr;
}

ZvImProc* ZvImProc::instance() { return g_imProc; }

QFunctionPointer ZvImProc::resolved(const char* name) const {
  const int i = m_names.indexOf(QLatin1String(name));
  return i < 0 ? nullptr : m_entries[static_cast<std::size_t>(i)];
}

// Only the pointer is stored: the bytes must outlive the conversions that read them. A size of 0
// stores null, and PS2QImage() then passes a null profile of size 0.
void ZvImProc::setSourceProfile(const void* bytes, int size) {
  m_srcProfileSize = size;
  m_srcProfile = size >= 1 ? bytes : nullptr;
}

int ZvImProc::refreshMonitorProfile(const QWidget* window) {
  const int count = getMonitorProfile(window, &m_monitorProfile);
  // A failed read must not leave the previous monitor's profile behind for the next conversion.
  if (count <= 0)
    m_monitorProfile.clear();
  return count;
}

int ZvImProc::PS2QImage(const QWidget* window, PSImage* image, unsigned char* bits, int bytesPerLine,
                        int width, int height, float scale) {
  // Read on every conversion so that moving the window to another monitor takes
  // effect with the next preview.
  refreshMonitorProfile(window);
  IccProfilePair pair{};
  pair.srcProfile = m_srcProfile;
  pair.srcSize = m_srcProfile ? m_srcProfileSize : 0;
  pair.dstProfile = m_monitorProfile.isEmpty() ? nullptr : m_monitorProfile.constData();
  pair.dstSize = static_cast<std::int32_t>(m_monitorProfile.size());
  if (!PSImageICC2QImage)
    return -1;
  return PSImageICC2QImage(&pair, image, bits, bytesPerLine, width, height, scale);
}

std::unique_ptr<ZvImProc> loadEngineOrReport(const ZvEngineSpec& spec, const QString& title, int* exitCode) {
  try {
    // The constructor reports failure by throwing; here that becomes a trace entry, a message and
    // a null result. exitCode may be null.
    auto holder = std::make_unique<ZvImProc>(spec);
    if (exitCode)
      *exitCode = 0;
    return holder;
  } catch (const std::exception& e) {
    TraceText("ZQ-ZvImProc() - load library", e.what());
  }
  zvui::showBox(zvui::BoxKind::Critical, title,
                QCoreApplication::translate("ZvImProc", "Cannot load processing engine. Plug-in will terminate."));
  if (exitCode)
    *exitCode = -2;
  return nullptr;
}

void* memAllocProc(std::size_t bytes, void* user) {
  (void)user;
  return std::malloc(bytes);
}

void memFreeProc(void* block, void* user) {
  (void)user;
  if (block)
    std::free(block);
}

int progressProc(int done, int total, void* user) {
  // The cast from void* adjusts nothing, so user has to be made from a ZvOwner pointer; the
  // address of a window class with several bases could be a different one.
  if (user)
    static_cast<ZvOwner*>(user)->showProgress(done, total);
  return 1;
}

PSJob programJob(int pixelType, int width, int height, const void* src, int srcRowBytes, void* dst, int dstRowBytes,
                 int decimation, bool showProgress, void* user, HostFreeFn release) {
  PSJob job{};
  job.type = pixelType;
  // The job's source field is not const, hence the cast.
  job.src = const_cast<void*>(src);
  job.srcRowBytes = srcRowBytes;
  job.dst = dst;
  job.dstRowBytes = dstRowBytes;
  job.width = width;
  job.height = height;
  job.decimation = decimation;
  job.alloc = &memAllocProc;
  job.free = release;
  job.progress = showProgress ? &progressProc : nullptr;
  job.user = user;
  return job;
}
