// The Start selector: fill the exchange blocks, find and start the product's
// user-interface program, wait for its answer, then take the result back into
// the host or report what went wrong. Every block is removed on every path.
#include "plugin/shim/run_program.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "platform/win/msgbox.h"
#include "platform/win/process.h"
#include "plugin/ipc/czvipc.h"
#include "plugin/params/script_params.h"
#include "plugin/registry/cregistry.h"
#include "plugin/shim/filter_entry.h"
#include "plugin/trace/zvtrace.h"

namespace zvshim {

namespace {

constexpr std::uintptr_t kWaitTimer = 1;
constexpr unsigned kWaitPeriodMs = 150;
constexpr std::size_t kPathChars = 256;  // folder and program path buffers
// The wait dialog: 313 x 51 dialog units of an 8-point font, in pixels.
constexpr int kDialogWidth = 470, kDialogHeight = 83;
int gScreenWidth = 1920, gScreenHeight = 1080;

constexpr const char* kReportAgain = "Error: please report this error to Zelvo Labs.";

// The launched-process record, alive while a run waits.
struct LaunchedProcess {
  pid_t pid = 0;
};

// Reports a message and stops the run; the whole-run handler adds the general box.
[[noreturn]] void fail(const char* text) {
  ReportError(text);
  throw 1;
}

std::uint8_t readStatus(const void* statusByte) {
  return __atomic_load_n(static_cast<const std::uint8_t*>(statusByte), __ATOMIC_ACQUIRE);
}

// The program writes its answer before it releases its locks, so the lock may
// still be held for a moment after the status changed. Wait for it while the
// program lives; reading without it is safe once the program is gone. Returns
// whether the lock was taken (and so must be released).
bool takeAfterAnswer(CZVIPCBase& block, pid_t pid) {
  for (int attempt = 0; attempt < 2000; ++attempt) {
    int rc = block.lock();
    if (rc == 0) return true;
    if (rc != 1 || !zvwin::isProcessAlive(pid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Gives an answered program a moment to end so that it is reaped, not left behind.
void letProgramEnd(pid_t pid) {
  for (int i = 0; i < 200 && zvwin::isProcessAlive(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The program's folder and path from its App Paths entry.
void findProgram(const ShimProduct& product, std::string* folder, std::string* program) {
  CRegistry registry(0);
  if (!registry.Open(product.appPathsKey, HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE)) {
    TraceText("ZB-doStart()", "Error: cannot read common runtime path registry");
    fail("Error: cannot read common runtime path registry.");
  }
  std::string value = registry.GetEntry("Path").AsString();
  *folder = value + "/";
  *program = *folder + product.programFile;
  // Both must fit the path buffers; a longer value is refused, never cut.
  if (program->size() >= kPathChars) {
    TraceText("ZB-doStart()", "Error: cannot read common runtime path registry");
    fail("Error: cannot read common runtime path registry.");
  }
}

template <class Block>
void runExchange(bool showDialog) {
  ShimState& st = shimState();
  FilterRecord* rec = st.record;
  const IpcBlockNames names = ipcBlockNames(st.product->product);
  constexpr std::size_t N = Block::kRecordSize;

  std::unique_ptr<CZVIPC<Block>> paramBlock;
  std::unique_ptr<CZVIPC<std::uint8_t>> pixelBlock;
  std::unique_ptr<CZVIPC<std::uint8_t>> profileBlock;
  std::unique_ptr<LaunchedProcess> launched;
  pid_t pid = 0;
  try {
    paramBlock = std::make_unique<CZVIPC<Block>>(names.param, 1);
    Block* pb = paramBlock->data();
    if (!pb) fail("Error: cannot create paramsShMem.");
    std::memcpy(pb->piParam, st.lockedRecord, N);
    pb->showDialog = showDialog ? 1 : 0;
    pb->status = IPC_STATUS_PENDING;
    pb->message[0] = '\0';

    bool is16 = false;
    Is16BitMode(&is16);
    VRect fr = filterRect();
    std::int32_t width = fr.right - fr.left, height = fr.bottom - fr.top;
    std::int32_t bpc = is16 ? 2 : 1;
    std::int32_t rowBytes = ipcRowBytes(width, bpc);
    pb->width = width;
    pb->height = height;
    pb->rowBytes = rowBytes;
    pb->bytesPerChannel = bpc;
    if (width <= 0 || height <= 0 || rowBytes < 0) fail("Error: cannot create rgbShMem.");

    pixelBlock = std::make_unique<CZVIPC<std::uint8_t>>(names.pixels, ipcPixelBlockCount(rowBytes, height));
    if (!pixelBlock->data()) fail("Error: cannot create rgbShMem.");
    std::memset(pixelBlock->data(), 0xFF, std::size_t(rowBytes) * std::size_t(height));
    if (!getInData(pixelBlock->data(), rowBytes)) fail("Error: getInData failure");

    int32 iccSize = rec->iCCprofileSize;
    HandleProcs* hp = rec->handleProcs;
    // A profile handle smaller than the size given would be read past its end.
    if (rec->canUseICCProfiles && rec->iCCprofileData && iccSize > 0 && hp && hp->getSizeProc &&
        hp->getSizeProc(rec->iCCprofileData) < iccSize)
      iccSize = 0;
    if (rec->canUseICCProfiles && rec->iCCprofileData && iccSize > 0 && hp && hp->lockProc) {
      Ptr profile = hp->lockProc(rec->iCCprofileData, false);
      profileBlock = std::make_unique<CZVIPC<std::uint8_t>>(names.profile, ipcProfileBlockCount(iccSize));
      pb->iccSize = profile ? iccSize : 0;
      if (profile) std::memcpy(profileBlock->data(), profile, std::size_t(iccSize));
      if (hp->unlockProc) hp->unlockProc(rec->iCCprofileData);
    } else {
      profileBlock = std::make_unique<CZVIPC<std::uint8_t>>(names.profile, ipcProfileBlockCount(0));
      pb->iccSize = 0;
    }

    std::string folder, program;
    findProgram(*st.product, &folder, &program);

    TraceText("ZB-Create IPC", "begin");
    launched = std::make_unique<LaunchedProcess>();
    TracePtr("ZB-Create IPC - end, gIPCProc", launched.get());
    TraceText("ZB-Launch GUI", "begin");
    std::string launchError;
    if (!zvwin::launchProcess(program, folder, &pid, &launchError)) {
      launched.reset();
      TraceText("ZB-doStart()", "Error: launch plug-in failure");
      profileBlock.reset();
      fail("Error: launch plug-in failure.");
    }
    launched->pid = pid;
    st.uiPid = pid;
    TraceText("ZB-Launch GUI", "end");

    st.waitStatus = &pb->status;
    DialogTexts texts{st.product->waitTitle, st.product->waitText1, st.product->waitText2};
    DialogBoxParam(texts, st.owner, &DissolveProc, 0);
    st.waitStatus = nullptr;

    std::uint8_t status = readStatus(&pb->status);
    // Ended early (Escape) while the program still works on the blocks: end it
    // before the blocks go away, rather than leave it running on nothing.
    if (status == IPC_STATUS_PENDING && zvwin::isProcessAlive(pid)) zvwin::terminateProcess(pid);
    status = readStatus(&pb->status);

    if (st.lockedData) *st.lockedData = 0;
    launched.reset();
    profileBlock.reset();
    TraceInt("ZB-IPC OutStatus", status);

    if (status != IPC_STATUS_OK) {
      // The host records the parameters the run started with.
      if (st.lockedRecord || LockHandles()) zv::WriteScriptParameters(*st.params, rec, st.lockedRecord);
      letProgramEnd(pid);
      switch (status) {
        case IPC_STATUS_CANCELLED:
          ReportError(nullptr);
          TraceText("ZB-DoStart()", "User Cancelled");
          pixelBlock.reset();
          paramBlock.reset();
          st.uiPid = 0;
          return;
        case IPC_STATUS_PENDING:
          TraceText("ZB-doStart()", "Error: plug-in has crashed.");
          fail("Error: plug-in has crashed.");
        case IPC_STATUS_ERROR: {
          std::string message = ipcMessageText(pb->message);
          TraceText("ZB-doStart()", message.c_str());
          fail(message.c_str());
        }
        default:
          TraceText("ZB-doStart()", "Error: unknown.");
          fail("Error: unknown.");
      }
    }

    bool locked = takeAfterAnswer(*pixelBlock, pid);
    if (!saveOutData(pixelBlock->data(), rowBytes)) {
      if (locked) pixelBlock->unlock();
      fail("Error: saveOutData failure.");
    }
    if (locked) pixelBlock->unlock();
    locked = takeAfterAnswer(*paramBlock, pid);
    std::memcpy(st.lockedRecord, pb->piParam, N);
    if (locked) paramBlock->unlock();
    letProgramEnd(pid);
    pixelBlock.reset();
    paramBlock.reset();
    ResetTransferRects();
    if (rec->advanceState) rec->advanceState();
    st.uiPid = 0;
    TraceText("ZB-DoStart()", "end");
  } catch (int code) {
    TraceInt("ZB-DoStart(), exception", code);
    ReportError(kReportAgain);
  } catch (const std::exception& e) {
    TraceText("ZB-DoStart(), standard C/C++ exception", e.what());
    ReportError("Error: C++ exception");
  }
  st.waitStatus = nullptr;
  st.uiPid = 0;
  // The blocks go with their objects here, whatever the path.
}

}  // namespace

void setScreenSize(int width, int height) {
  gScreenWidth = width;
  gScreenHeight = height;
}

bool IsUiProcessAlive() { return zvwin::isProcessAlive(shimState().uiPid); }

void ReportError(const char* text) {
  setResult(userCanceledErr);
  if (text) MessageBox(shimState().owner, text, "Cannot Proceed", MB_ICONWARNING | MB_OK);
}

std::intptr_t DissolveProc(HWND dialog, unsigned message, std::uintptr_t wParam, std::intptr_t) {
  switch (message) {
    case WM_INITDIALOG:
      if (shimState().product && shimState().product->centreOnScreen)
        SetDialogPosition(dialog, placeOnScreen(kDialogWidth, kDialogHeight, gScreenWidth, gScreenHeight));
      else  // no host window here: the desktop is the owner
        SetDialogPosition(dialog, placeOverOwner(0, 0, gScreenWidth, gScreenHeight, kDialogWidth, kDialogHeight,
                                                 gScreenWidth, gScreenHeight));
      SetTimer(dialog, kWaitTimer, kWaitPeriodMs);
      return 0;
    case WM_COMMAND: {
      unsigned id = wParam & 0xFFFFu, code = (wParam >> 16) & 0xFFFFu;
      if ((id == 1 || id == 2) && code == 0) {
        EndDialog(dialog, id);
        return 1;
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kWaitTimer) {
        const volatile std::uint8_t* status = shimState().waitStatus;
        bool answered = status && readStatus(const_cast<const std::uint8_t*>(status)) != IPC_STATUS_PENDING;
        if (answered || !IsUiProcessAlive()) {
          KillTimer(dialog, kWaitTimer);
          EndDialog(dialog, 1);
        }
      }
      return 1;
    default: return 0;
  }
}

void DoStart() {
  ShimState& st = shimState();
  TraceText("ZB-DoStart()", "begin");
  if (!LockHandles()) return;  // -108 or -30100, nothing created
  // A mode we cannot exchange is refused before anything is created.
  bool is16 = false;
  if (!Is16BitMode(&is16)) return;
  bool showDialog = true;
  zv::ReadScriptParameters(*st.params, st.record, st.lockedRecord, &showDialog);
  switch (st.product->product) {
    case zv::Product::Brivo: runExchange<BrivoIpcParamBlock>(showDialog); break;
    case zv::Product::Plenio: runExchange<PlenioIpcParamBlock>(showDialog); break;
    case zv::Product::Finora: runExchange<FinoraIpcParamBlock>(showDialog); break;
    case zv::Product::Hushel: runExchange<HushelIpcParamBlock>(showDialog); break;
    case zv::Product::Koblet: runExchange<KobletIpcParamBlock>(showDialog); break;
    case zv::Product::Glemo: runExchange<GlemoIpcParamBlock>(showDialog); break;
    case zv::Product::Matuk: break;  // the masking run has its own sequence
  }
}

}  // namespace zvshim
