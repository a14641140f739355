// The masking program's start-up and exchange: the engine before any block, the three
// blocks opened, the colour block's guard checked, the blocks locked (bounded tries), their
// figures checked against the blocks, the window over the shared bytes (never copied), and
// the answer: mask and colour unlocked before the status changes, the parameter block last.
#include "frontends/matuk/matuk_program.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frontends/matuk/matuk_binding.h"
#include "frontends/matuk/matuk_window.h"
#include "plugin/ipc/exchange_session.h"
#include "ui/zv_app.h"
#include "ui/zv_dialogs.h"
#include "ui/zv_screen.h"
#include "ui/zv_startup.h"
#include "zvutils/guarded_main.h"

namespace matuk {

namespace {

// The autorun's compute and the button it then presses.
void autorun(MyMainWindow& window, ZvImProc& engine, bool highQuality) {
  QString refusal;
  zvui::BoxHandler previous = zvui::setBoxHandler([&refusal](const zvui::BoxRequest& request) {
    refusal = request.text;
    return QMessageBox::Ok;
  });
  if (highQuality)
    window.doHQCompute();
  else
    window.doQuickCompute();
  zvui::setBoxHandler(previous);
  if (engine.computed) {
    window.okClicked();
    return;
  }
  // The box keeps its rich text; the terminal gets it as one plain line.
  std::fprintf(stderr, "%s: the mask was not computed: %s\n", productInfo().programName,
               zvui::boxTextLine(refusal).toLocal8Bit().constData());
  window.cancelClicked();
}

}  // namespace

int serveExchange(ZVApp& app, std::unique_ptr<ZvImProc>& engine) {
  const char* program = productInfo().programName;
  const auto session = zv::ipc::ExchangeSession<MaskIpcParamBlock>::open(zv::Product::Matuk, program,
                                                                        "start the masking filter from its host");
  if (!session)
    return zvui::kExitFailure;
  MaskIpcParamBlock* pb = &session->params();
  // The engine is released before the status changes.
  auto finish = [&](IpcStatus status, const char* message) {
    engine.reset();
    session->answer(status, message);
  };
  try {
    CZVIPC<std::uint8_t>& mask = session->openData(session->names().pixels);
    CZVIPC<std::uint8_t>& colour = session->openData(session->names().profile);
    if (!colour.memVerify()) {
      finish(IPC_STATUS_ERROR, "IPC memory verify fail");
      return zvui::kExitFailure;
    }
    const bool locked = session->lockData(mask, zv::ipc::kPixelLockTries) &&
                        session->lockData(colour, zv::ipc::kPixelLockTries) &&
                        session->lockParams(zv::ipc::kPixelLockTries) == zv::ipc::ParamLock::Taken;
    if (!locked) {
      finish(IPC_STATUS_ERROR, zv::ipc::kBlockHeldText);
      return zvui::kExitFailure;
    }
    if (const char* fault = session->figureFault()) {
      finish(IPC_STATUS_ERROR, fault);
      return zvui::kExitFailure;
    }

    int result = -1;
    {
      MyMainWindow window(*static_cast<ZvImProc*>(engine.get()), pb->width, pb->height, colour.data(),
                          pb->colourRowBytes, mask.data(), pb->maskRowBytes);
      const char* run = std::getenv(kAutorunVariable);
      const bool unattended = run && (std::strcmp(run, "draft") == 0 || std::strcmp(run, "hq") == 0);
      // Nobody is at the window of a run without a person: it stays hidden, and the loop
      // ends when the autorun has pressed its button.
      if (!unattended) {
        window.show();
        window.raise();
      }
      app.setMainWindow(&window);
      if (unattended) {
        const bool highQuality = std::strcmp(run, "hq") == 0;
        QTimer::singleShot(0, &window, [&window, &engine, highQuality] {
          autorun(window, *engine, highQuality);
          QCoreApplication::quit();
        });
      }
      if (window.resultCode() == -1) {
        app.exec();
        app.rethrowPendingFailure();
      }
      app.setMainWindow(nullptr);
      result = window.resultCode();
    }
    if (!colour.memVerify()) {
      finish(IPC_STATUS_ERROR, "IPC memory verify fail after processing");
      return zvui::kExitFailure;
    }
    if (result == 0)
      finish(IPC_STATUS_OK, nullptr);
    else if (result == 1)
      finish(IPC_STATUS_CANCELLED, nullptr);
    else
      finish(IPC_STATUS_ERROR, "unknown error from GUI");
    return zvui::kExitOk;
  } catch (...) {
    app.setMainWindow(nullptr);
    finish(IPC_STATUS_ERROR, "unknown throw from GUI");
    return zvui::kExitFailure;
  }
}

int runMaskingProgram(int argc, char** argv) {
  if (zv::answerHelp(argc, argv,
                     "usage: zvmatuk2_x64\n"
                     "  started by the masking filter module, with the colour image and the mask in the\n"
                     "  exchange blocks; it takes no arguments\n"))
    return 0;
  const ZvProductInfo& product = productInfo();
  ZVApp app(argc, argv);
  zvui::setupApplication(app, product);
  zvui::useConsoleBoxesWithoutScreen();
  zvDropNoScreenNotices();
  zvui::installTranslator(app, product);

  // The engine comes before any block: without it no block is touched and the status
  // keeps the filter module's preset, which it reports as a crash.
  std::unique_ptr<ZvImProc> engine;
  try {
    engine = std::make_unique<ZvImProc>(zvui::programEngineSpec(product));
  } catch (...) {
    zvui::showBox(zvui::BoxKind::Critical, QCoreApplication::translate("main", "Matuk"),
                  QCoreApplication::translate("main", "Cannot load processing engine. Plug-in will terminate."));
    return zvui::kExitNoEngine;
  }
  return serveExchange(app, engine);
}

}  // namespace matuk
