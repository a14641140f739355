// Start-up of every product program. Plug-in mode reads the image, the record and the
// profile from the exchange blocks, runs the window (or processes at once when the host
// asked for no dialog) and answers through the status byte; standalone mode loads and
// saves an image file through the image-file library. Every figure read from the blocks
// is checked against the blocks before a pixel is touched.
#include "ui/zv_startup.h"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLibrary>
#include <QLocale>
#include <QThreadPool>
#include <QTranslator>

#include "plugin/ipc/exchange_session.h"
#include "plugin/trace/zvtrace.h"
#include "imageio/image_io_record.h"
#include "ui/zv_app.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_errors.h"
#include "ui/zv_image_data.h"
#include "ui/zv_screen.h"
#include "ui/zv_style.h"
#include "zvutils/call_threads.h"
#include "zvutils/guarded_main.h"

namespace zvui {

namespace {

QString nowText() { return QDateTime::currentDateTime().toString(); }

// Only the title is translated here; callers pass the text already translated, or as it came from
// an exception or the image library.
void criticalBox(const char* title, const QString& text) {
  zvui::showBox(zvui::BoxKind::Critical, QCoreApplication::translate("main", title), text);
}

}  // namespace

void setupApplication(ZVApp& app, const ZvProductInfo& product) {
  QCoreApplication::setOrganizationDomain(QStringLiteral("zelvolabs.example"));
  QCoreApplication::setOrganizationName(QStringLiteral("ZelvoLabs"));
  QCoreApplication::setApplicationName(QString::fromLatin1(product.applicationName));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(product.version));
  app.setWindowIcon(QIcon(QString::fromLatin1(product.windowIcon ? product.windowIcon : ":/resources/myApp_icon.png")));
  // QApplication takes ownership of the style, so nothing here deletes it.
  QApplication::setStyle(new ZvStyle);
  // Under an address-space limit the program's OpenMP workers and the threads of Qt's pool
  // are held to what fits (a thread the system cannot start left the window waiting idle).
  zv::holdProgramThreads();
  // Runs after holdProgramThreads() because it reads the OpenMP count that call leaves. The pool
  // gets the smaller of the two limits and at least 1: a pool limit of 16 with 4 OpenMP threads
  // gives 4.
  QThreadPool::globalInstance()->setMaxThreadCount(
      std::max(1, std::min(QThreadPool::globalInstance()->maxThreadCount(), omp_get_max_threads())));
}

void installTranslator(ZVApp& app, const ZvProductInfo& product) {
  TraceText("ZQ-Main() - load Translator", "begin");
  // The application is the parent because installTranslator() does not take ownership, and the
  // translator must live as long as texts are looked up.
  auto* translator = new QTranslator(&app);
  const QLocale locale = QLocale::system();
  (void)translator->load(QString::fromLatin1(product.translationPrefix) + locale.name(),
                         QStringLiteral(":/translations"));
  // Installed whether a catalogue was found or not: the source texts then show.
  QCoreApplication::installTranslator(translator);
  TraceText("ZQ-Main() - load Translator, end", locale.name().toLocal8Bit().constData());
}

// Without a screen nobody can answer a box: it goes to standard error instead of
// waiting for a click that never comes.
void useConsoleBoxesWithoutScreen() {
  if (zvHasScreen())
    return;
  // Returning Ok lets the caller go on as if the box had been clicked away.
  zvui::setBoxHandler([](const zvui::BoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.title.toLocal8Bit().constData(), request.text.toLocal8Bit().constData());
    return QMessageBox::Ok;
  });
}

// Starts from the product's own engine description and replaces only where the library is looked
// for; the rest of the description, such as its exports, stays the product's.
ZvEngineSpec programEngineSpec(const ZvProductInfo& product) {
  ZvEngineSpec spec = product.engineSpec();
  const char* file = std::getenv(product.engineOverrideVariable);
  // A variable that is set but empty counts as not set.
  if (file && *file) {
    // The path is split into folder and bare name: "/tmp/build/libabc.so" gives the folder
    // "/tmp/build" and the name "abc". completeBaseName() drops only the last suffix, so
    // "libabc.so.1" would give "abc.so".
    const QFileInfo info(QString::fromLocal8Bit(file));
    QString base = info.completeBaseName();
    if (base.startsWith(QLatin1String("lib")))
      base = base.mid(3);
    spec.baseName = base;
    spec.searchFolders = {info.absolutePath()};
    spec.useLoaderPath = false;
  }
  return spec;
}

// The last case wins over the first: with two or more arguments the second is the image and the
// others are ignored, so "prog a b" opens b. Null comes back only without arguments, a case
// runProgram() sends to plug-in mode beforehand.
const char* standaloneImagePath(int argc, char** argv) {
  if (argc >= 3)
    return argv[2];
  if (argc == 2)
    return argv[1];
  return nullptr;
}

namespace {

// RecordSize fixes the block's layout at compile time, so it must equal the product's record size.
// The engine comes as a reference to the caller's holder so that it can be released here, before
// the host gets an error answer. The host learns the outcome from the status; the exit code only
// separates a run that reached its end from one that failed.
template <std::size_t RecordSize>
int runPluginModeOf(const ZvProgram& program, ZVApp& app, std::unique_ptr<ZvImProc>& holder) {
  using ParamBlock = IpcParamBlock<RecordSize>;
  const ZvProductInfo& product = *program.product;
  TraceText("ZQ-Main(), get param from IPC", "begin");
  const auto session = zv::ipc::ExchangeSession<ParamBlock>::open(
      product.product, product.programName, "start the filter from its host, or give an image file");
  // Without a session there is no block to answer through, so the exit code alone reports the
  // failure.
  if (!session)
    return kExitFailure;
  const zv::ipc::ParamLock paramLock = session->lockParams(zv::ipc::kParamLockTries);
  if (paramLock == zv::ipc::ParamLock::NoInfo)
    return kExitFailure;
  // This points at the session's block, not at a copy: what is written to pb->piParam at the end
  // is what the host reads back.
  ParamBlock* pb = &session->params();
  TracePtr("ZQ-Main(), get param from IPC - end", pb);
  if (paramLock == zv::ipc::ParamLock::Held && product.window.heldLockFails) {
    // Another process keeps the block: answered, not waited for without end.
    session->answer(IPC_STATUS_ERROR, zv::ipc::kBlockHeldText);
    return kExitFailure;
  }

  // An error answer: the engine released, status 2 with the message, locks released.
  auto fail = [&](const char* message) {
    holder.reset();
    session->answer(IPC_STATUS_ERROR, message);
    return kExitFailure;
  };

  // The session is opened outside the try so that the handlers below can still answer through it.
  // The window lives inside, so an exception destroys it before a handler releases the engine.
  try {
    TraceText("ZQ-Main(), get image from IPC", "begin");
    CZVIPC<std::uint8_t>& pixels = session->openData(session->names().pixels);
    if (!session->lockData(pixels, zv::ipc::kPixelLockTries)) {
      TraceText("ZQ-Main(), get image from IPC", "lock failure");
      if (product.window.heldLockFails)
        return fail(zv::ipc::kBlockHeldText);
    }
    if (!pixels.memVerify()) {
      TracePtr("ZQ-Main(), memVerify(), rgb_p", pixels.data());
      return fail("IPC memory verify fail");
    }
    TracePtr("ZQ-Main(), get image from IPC - end", pixels.data());

    TraceText("ZQ-Main(), get color profile from IPC", "begin");
    CZVIPC<std::uint8_t>& profile = session->openData(session->names().profile);
    TracePtr("ZQ-Main(), get color profile from IPC - end", profile.data());

    // The figures come from another process: they must fit the blocks as mapped.
    if (const char* fault = session->figureFault())
      return fail(fault);
    const int width = pb->width;
    const int height = pb->height;
    const int rowBytes = pb->rowBytes;
    const int bytesPerChannel = pb->bytesPerChannel;
    const int iccSize = pb->iccSize;
    // A size below 1 or an unmapped profile block gives a null pointer, which stands for no
    // profile.
    holder->setSourceProfile(iccSize >= 1 && profile.data() ? profile.data() : nullptr, iccSize);

    QImage display(width, height, QImage::Format_ARGB32);
    // QImage reports a failed allocation by being null; the conversions below would then write
    // through a null pointer.
    if (display.isNull())
      return fail("not enough memory for the display image");
    int pixelType = 1;
    if (bytesPerChannel == 1) {
      TraceText("ZQ-Main() - rgb8ToQImage()", "begin");
      rgb8ToQImage(width, height, pixels.data(), rowBytes, display.bits(), static_cast<int>(display.bytesPerLine()));
      TraceText("ZQ-Main() - rgb8ToQImage() - end", "");
    } else {
      TraceText("ZQ-Main() - rgb16ToQImage()", "begin");
      rgb16ToQImage(width, height, reinterpret_cast<const unsigned short*>(pixels.data()), rowBytes, display.bits(),
                    static_cast<int>(display.bytesPerLine()));
      TraceText("ZQ-Main() - rgb16ToQImage() - end", "");
      pixelType = 3;
    }

    // The window starts from a private copy, so the host's record stays as it was unless the run
    // ends with result 0. The copy is aligned for doubles and declared before the window, and so
    // outlives it.
    alignas(8) unsigned char start[RecordSize];
    std::memcpy(start, pb->piParam, RecordSize);
    // The window gets bare pointers into display, the pixel block and start, so all three must
    // stay in place until it is destroyed.
    std::unique_ptr<ZvMainWindow> window = program.makeWindow(
        ZvWindowImage{width, height, display.bits(), static_cast<int>(display.bytesPerLine()), pixels.data(),
                      rowBytes, pixelType},
        reinterpret_cast<const piParam*>(start));
    // Only the value 1 asks for the dialog; any other value processes without one.
    const bool shown = pb->showDialog == 1;
    if (shown) {
      TraceText("ZQ-Main(), show window", "begin");
      window->show();
      window->raise();
      TraceText("ZQ-Main(), show window", "end");
    }
    app.setMainWindow(window.get());
    // Closing the window is what ends app.exec() below, so this must be connected before the loop
    // starts.
    QObject::connect(window.get(), &ZvMainWindow::closed, &app, &QCoreApplication::quit);

    // When pre-processing returns false, neither the event loop nor the OK pass runs, and the
    // result code is read as the window left it. Without a dialog, okClicked() is called directly,
    // and its outcome is read the same way as after a dialog.
    if (window->doPreProcessing(shown)) {
      if (shown && window->isVisible()) {
        TraceText("ZQ-Main(), app.exec()", "begin");
        app.exec();
        TraceText("ZQ-Main(), app.exec()", "end");
        // An exception must not travel through Qt's event loop, so a failure kept during the loop
        // is thrown again here, where the handlers below turn it into an error answer.
        app.rethrowPendingFailure();
      } else {
        window->okClicked();
      }
    }
    // The application must not keep a pointer to the window once it is destroyed.
    app.setMainWindow(nullptr);

    // The check made before processing is repeated before any result is answered, so a failure
    // here turns even an accepted run into an error.
    if (!pixels.memVerify()) {
      TracePtr("ZQ-Main(), memVerify(), rgb_p", pixels.data());
      return fail("IPC memory verify fail after processing");
    }
    // Unlocked before the answer, so that the pixel block is already free when the host sees the
    // status.
    session->unlockData();

    const int result = window->resultCode();
    TraceInt("ZQ-main(), errorCode", result);
    if (result == 0) {
      // The record is copied before the status is written, so a host that sees OK finds the new
      // parameters in place. Cancelling or an error leaves the old ones.
      std::memcpy(pb->piParam, window->currentParams(), RecordSize);
      session->answer(IPC_STATUS_OK, nullptr);
    } else if (result == 1) {
      session->answer(IPC_STATUS_CANCELLED, nullptr);
    } else {
      session->answer(IPC_STATUS_ERROR, "unknown error from GUI");
    }
    // The window goes first, so that its destructor still finds the engine loaded.
    window.reset();
    holder.reset();
    TraceText("ZQ-Main() - end", nowText().toLocal8Bit().constData());
    // A cancelled run ends here too: result 1 answers IPC_STATUS_CANCELLED, yet the process exits
    // with kExitOk.
    return kExitOk;
  } catch (const std::exception& e) {
    // A failed run leaves partly written pixels: the host is told so, with the reason.
    TraceText("ZQ-Main(), exception", e.what());
    app.setMainWindow(nullptr);
    return fail(e.what());
  } catch (...) {
    app.setMainWindow(nullptr);
    return fail("unknown throw from GUI");
  }
}

}  // namespace

// Turns the size known at run time into the template argument the block layout needs. A record of
// 20 doubles takes 160 bytes and uses the first case; a product with a new record size needs a
// case here, or it fails before any block is opened.
int runPluginMode(const ZvProgram& program, ZVApp& app, std::unique_ptr<ZvImProc>& holder) {
  switch (zv::recordSize(program.product->product)) {
    case 160: return runPluginModeOf<160>(program, app, holder);
    case 144: return runPluginModeOf<144>(program, app, holder);
    case 80: return runPluginModeOf<80>(program, app, holder);
    case 72: return runPluginModeOf<72>(program, app, holder);
    default: break;
  }
  std::fprintf(stderr, "%s: no exchange block layout for this product\n", program.product->programName);
  return kExitFailure;
}

// The library loads the file into record, the window works on the record's own rows, and the same
// record is saved back to the same path.
int runStandaloneMode(const ZvProgram& program, ZVApp& app, std::unique_ptr<ZvImProc>& holder, const char* path) {
  const ZvProductInfo& product = *program.product;
  const char* caption = product.standaloneCaption;
  TraceText("ZQ-Main() - Image IO start to load zvImageIO dll", "begin");
  QLibrary io;
  const QString local = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libzvImageIO.so"));
  // A copy beside the program is preferred. Otherwise the bare name is left to QLibrary, which
  // adds the platform's prefix and suffix and searches the system's library paths.
  io.setFileName(QFileInfo::exists(local) ? local : QStringLiteral("zvImageIO"));
  if (!io.load()) {
    criticalBox(caption, QCoreApplication::translate("main", "Image IO dll loading failed. Plug-in will terminate."));
    TraceText("ZQ-Main() - Image IO dll loading failed", "end");
    return kExitFailure;
  }
  auto load = reinterpret_cast<ZvImageLoadFn>(io.resolve("zvImageLoad"));
  auto save = reinterpret_cast<ZvImageSaveFn>(io.resolve("zvImageSave"));
  auto lastError = reinterpret_cast<ZvImageLastErrorFn>(io.resolve("zvImageLastError"));
  // Loading and saving are both required before any work starts; zvImageLastError is optional, and
  // without it reason() gives an empty text.
  if (!load || !save) {
    criticalBox(caption,
                QCoreApplication::translate("main", "Image IO module loading failed. Plug-in will terminate."));
    TraceText("ZQ-Main() - Image IO module loading failed", "end");
    return kExitFailure;
  }
  auto reason = [&]() { return QString::fromLocal8Bit(lastError ? lastError() : ""); };

  ZvImageRecord record;
  // Cleared so that pointers and sizes the loader does not fill in read as null and 0 in the tests
  // below.
  std::memset(&record, 0, sizeof record);
  if (load(path, &record, nullptr, 0) != 0) {
    QString text = QCoreApplication::translate("main", product.loadFailedText);
    if (!reason().isEmpty())
      text += QStringLiteral("\n") + reason();
    criticalBox(caption, text);
    TraceText("ZQ-Main() - Image IO image loading failed", "end");
    holder.reset();
    return kExitFailure;
  }
  const bool eightBit = record.bitsPerChannel == 8;
  const void* rows = eightBit ? static_cast<const void*>(record.rows8) : static_cast<const void*>(record.rows16);
  const int bpc = eightBit ? 1 : 2;
  // Any depth other than 8 is taken as 16 bits and needs rows16. The byte count is multiplied in
  // 64 bits: rows of 100000 bytes times 50000 rows make 5000000000, which 32 bits could not hold.
  // A non-null answer from the check means the figures are refused.
  if (!rows || ipcCheckPixels(record.width, record.height, record.rowBytes, bpc,
                              std::uint64_t(std::uint32_t(record.rowBytes)) * std::uint32_t(record.height) + 64)) {
    criticalBox(caption, QCoreApplication::translate("main", "Unsupported image type"));
    holder.reset();
    return kExitFailure;
  }
  holder->setSourceProfile(record.iccSize > 0 && record.icc ? record.icc : nullptr, record.iccSize);

  QImage display(record.width, record.height, QImage::Format_RGB32);
  const int pixelType = eightBit ? 1 : 3;
  if (eightBit)
    rgb8ToQImage(record.width, record.height, record.rows8, record.rowBytes, display.bits(),
                 static_cast<int>(display.bytesPerLine()));
  else
    rgb16ToQImage(record.width, record.height, record.rows16, record.rowBytes, display.bits(),
                  static_cast<int>(display.bytesPerLine()));

  // Must outlive the window, which is given a pointer into this array's bytes.
  const QByteArray start = product.defaultRecord();
  int result = -1;
  try {
    // Both depths are passed as a byte pointer; pixelType, 1 or 3, tells the window which one it
    // has.
    auto* hostRows = eightBit ? record.rows8 : reinterpret_cast<unsigned char*>(record.rows16);
    std::unique_ptr<ZvMainWindow> window = program.makeWindow(
        ZvWindowImage{record.width, record.height, display.bits(), static_cast<int>(display.bytesPerLine()), hostRows,
                      record.rowBytes, pixelType},
        reinterpret_cast<const piParam*>(start.constData()));
    window->show();
    window->raise();
    app.setMainWindow(window.get());
    QObject::connect(window.get(), &ZvMainWindow::closed, &app, &QCoreApplication::quit);
    // A window closed during pre-processing skips the loop, since its closed signal has already
    // passed and could no longer end app.exec().
    if (window->doPreProcessing(true) && window->isVisible()) {
      app.exec();
      app.rethrowPendingFailure();
    }
    app.setMainWindow(nullptr);
    // Copied out because the window is destroyed at the end of the try block, before saving.
    result = window->resultCode();
  } catch (const std::exception& e) {
    // The image file is still unchanged here, since saving happens only after the try block.
    app.setMainWindow(nullptr);
    criticalBox(caption, QString::fromUtf8(e.what()));
    holder.reset();
    return kExitFailure;
  }
  // Only result 0 writes the file; a cancelled run, result 1, skips the save and still exits with
  // kExitOk.
  if (result == 0 && save(path, &record, 0) != 0) {
    const QString text = reason();
    criticalBox(product.saveFailedCaption, text);
    TraceText("ZQ-Main() - Image IO image saving failed", text.toLocal8Bit().constData());
    holder.reset();
    return kExitFailure;
  }
  holder.reset();
  return kExitOk;
}

int runProgram(const ZvProgram& program, int argc, char** argv) {
  const ZvProductInfo& product = *program.product;
  const std::string usage = std::string("usage: ") + product.programName +
                            " [IMAGE]\n"
                            "  without IMAGE: serves the filter module that started it, through the exchange blocks\n"
                            "  IMAGE: a PNG or TIFF file (8 or 16 bits) to work on, saved in place on OK\n";
  // Answered before the application object is made, so help needs no display.
  if (zv::answerHelp(argc, argv, usage.c_str()))
    return 0;
  TraceText("ZQ-Main() - begin", QDateTime::currentDateTime().toString().toLocal8Bit().constData());
  ZVApp app(argc, argv);
  setupApplication(app, product);
  // The box handler and the translator are set before the engine is loaded, because a loading
  // failure may already need a box and a translated caption.
  useConsoleBoxesWithoutScreen();
  zvDropNoScreenNotices();
  installTranslator(app, product);

  int engineExit = 0;
  std::unique_ptr<ZvImProc> holder = loadEngineOrReport(
      programEngineSpec(product), QCoreApplication::translate("main", product.errorCaption), &engineExit);
  if (!holder)
    return kExitNoEngine;

  if (argc < 2)
    return runPluginMode(program, app, holder);
  return runStandaloneMode(program, app, holder, standaloneImagePath(argc, argv));
}

}  // namespace zvui
