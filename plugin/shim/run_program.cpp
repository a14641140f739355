// What every product's Start sequence shares: finding the user-interface program
// through the registry, starting it, the wait dialog's procedure, the liveness
// check, taking the blocks back after the answer, and the error report.
#include "plugin/shim/run_program.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/win/msgbox.h"
#include "platform/win/process.h"
#include "plugin/ipc/czvipc.h"
#include "plugin/ipc/run_names.h"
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

std::uint8_t readStatus(const volatile std::uint8_t* statusByte) {
  return __atomic_load_n(const_cast<const std::uint8_t*>(statusByte), __ATOMIC_ACQUIRE);
}

}  // namespace

void failRun(const char* text) {
  ReportError(text);
  throw 1;
}

std::uint8_t answerStatus(const volatile std::uint8_t* statusByte) { return readStatus(statusByte); }

bool takeAfterAnswer(CZVIPCBase& block, pid_t pid) {
  for (int attempt = 0; attempt < 2000; ++attempt) {
    int rc = block.lock();
    if (rc == 0) return true;
    if (rc != 1 || !zvwin::isProcessAlive(pid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

const CZVIPCBase* brokenBlock(std::initializer_list<const CZVIPCBase*> blocks) {
  for (const CZVIPCBase* block : blocks)
    if (block && !(block->intact() && block->memVerify())) return block;
  return nullptr;
}

void failBrokenBlock(const CZVIPCBase& block) {
  const std::string text = "Error: the exchange block " + block.name() + " was cut short or replaced during the run.";
  TraceText("ZB-doStart()", text.c_str());
  failRun(text.c_str());
}

void requireIntactBlocks(std::initializer_list<const CZVIPCBase*> blocks) {
  if (const CZVIPCBase* broken = brokenBlock(blocks)) failBrokenBlock(*broken);
}

void letProgramEnd(pid_t pid) {
  for (int i = 0; i < 200 && zvwin::isProcessAlive(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void findProgram(const ShimProduct& product, std::string* folder, std::string* program) {
  CRegistry registry(0);
  if (!registry.Open(product.appPathsKey, HKEY_LOCAL_MACHINE, KEY_QUERY_VALUE)) {
    TraceText("ZB-doStart()", "Error: cannot read common runtime path registry");
    // A refused registry file reads as empty: the key is missing only because of it. The
    // box keeps its text; the reason goes to standard error and the trace.
    if (const std::string refusal = zvwin::registryFileRefusal(); !refusal.empty()) {
      TraceText("ZB-doStart()", refusal.c_str());
      std::fprintf(stderr, "%s\n", refusal.c_str());
      std::fflush(stderr);
    }
    failRun("Error: cannot read common runtime path registry.");
  }
  std::string value = registry.GetEntry("Path").AsString();
  *folder = value + "/";
  *program = *folder + product.programFile;
  // Both must fit the path buffers; a longer value is refused, never cut.
  if (program->size() >= kPathChars) {
    TraceText("ZB-doStart()", "Error: cannot read common runtime path registry");
    failRun("Error: cannot read common runtime path registry.");
  }
}

bool launchProgram(const std::string& program, const std::string& folder, const std::string& runTag, pid_t* pid) {
  // A relative registry value names a place seen from the caller's folder, as the
  // system's process start resolves it; the child starts in another folder, so
  // both paths are made absolute first.
  std::error_code ec;
  std::string absProgram = program, absFolder = folder;
  if (!program.empty() && program[0] != '/') absProgram = std::filesystem::absolute(program, ec).string();
  if (!folder.empty() && folder[0] != '/') absFolder = std::filesystem::absolute(folder, ec).string();
  std::string error;
  return zvwin::launchProcess(absProgram, absFolder, pid, &error,
                              {std::string(zv::ipc::kRunTagVariable) + "=" + runTag});
}

void waitForAnswer(pid_t pid, const volatile std::uint8_t* statusByte) {
  ShimState& st = shimState();
  st.uiPid = pid;
  st.waitStatus = statusByte;
  DialogTexts texts{st.product->waitTitle, st.product->waitText1, st.product->waitText2};
  DialogBoxParam(texts, st.owner, &DissolveProc, 0);
  st.waitStatus = nullptr;
}

bool TerminateUiProcess(pid_t pid) {
  if (pid <= 0) return false;
  bool running = zvwin::isProcessAlive(pid);
  zvwin::terminateProcess(pid);
  return running;
}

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

}  // namespace zvshim
