// The Start and Finish selectors of every product but masking: fill the
// exchange blocks, start the user-interface program, wait for its answer, then
// take the result back into the host or report what went wrong, with the
// general second box after every reported error. Every block is removed on
// every path.
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "platform/win/process.h"
#include "plugin/ipc/czvipc.h"
#include "plugin/ipc/run_names.h"
#include "plugin/params/script_params.h"
#include "plugin/shim/filter_entry.h"
#include "plugin/shim/run_program.h"
#include "plugin/trace/zvtrace.h"

namespace zvshim {

namespace {

constexpr const char* kReportAgain = "Error: please report this error to Zelvo Labs.";

// The launched-process record, alive while a run waits.
struct LaunchedProcess {
  pid_t pid = 0;
};

template <class Block>
void runExchange(bool showDialog) {
  ShimState& st = shimState();
  FilterRecord* rec = st.record;
  // Blocks of this run only: another run of the product may be under way.
  const std::string runTag = zv::ipc::newRunTag();
  const zv::ipc::RunBlockNames names = zv::ipc::runBlockNames(st.product->product, runTag);
  constexpr std::size_t N = Block::kRecordSize;

  std::unique_ptr<CZVIPC<Block>> paramBlock;
  std::unique_ptr<CZVIPC<std::uint8_t>> pixelBlock;
  std::unique_ptr<CZVIPC<std::uint8_t>> profileBlock;
  std::unique_ptr<LaunchedProcess> launched;
  pid_t pid = 0;
  try {
    zv::ipc::removeEndedRunBlocks(st.product->product);
    paramBlock = std::make_unique<CZVIPC<Block>>(names.param.c_str(), 1);
    Block* pb = paramBlock->data();
    if (!pb) failRun("Error: cannot create paramsShMem.");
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
    if (width <= 0 || height <= 0 || rowBytes < 0) failRun("Error: cannot create rgbShMem.");

    pixelBlock = std::make_unique<CZVIPC<std::uint8_t>>(names.pixels.c_str(), ipcPixelBlockCount(rowBytes, height));
    if (!pixelBlock->data()) failRun("Error: cannot create rgbShMem.");
    std::memset(pixelBlock->data(), 0xFF, std::size_t(rowBytes) * std::size_t(height));
    if (!getInData(pixelBlock->data(), rowBytes)) failRun("Error: getInData failure");

    int32 iccSize = rec->iCCprofileSize;
    HandleProcs* hp = rec->handleProcs;
    // A profile handle smaller than the size given would be read past its end.
    if (rec->canUseICCProfiles && rec->iCCprofileData && iccSize > 0 && hp && hp->getSizeProc &&
        hp->getSizeProc(rec->iCCprofileData) < iccSize)
      iccSize = 0;
    if (rec->canUseICCProfiles && rec->iCCprofileData && iccSize > 0 && hp && hp->lockProc) {
      Ptr profile = hp->lockProc(rec->iCCprofileData, false);
      profileBlock = std::make_unique<CZVIPC<std::uint8_t>>(names.profile.c_str(), ipcProfileBlockCount(iccSize));
      pb->iccSize = profile ? iccSize : 0;
      if (profile) std::memcpy(profileBlock->data(), profile, std::size_t(iccSize));
      if (hp->unlockProc) hp->unlockProc(rec->iCCprofileData);
    } else {
      profileBlock = std::make_unique<CZVIPC<std::uint8_t>>(names.profile.c_str(), ipcProfileBlockCount(0));
      pb->iccSize = 0;
    }

    std::string folder, program;
    findProgram(*st.product, &folder, &program);

    TraceText("ZB-Create IPC", "begin");
    launched = std::make_unique<LaunchedProcess>();
    TracePtr("ZB-Create IPC - end, gIPCProc", launched.get());
    TraceText("ZB-Launch GUI", "begin");
    if (!launchProgram(program, folder, runTag, &pid)) {
      launched.reset();
      TraceText("ZB-doStart()", "Error: launch plug-in failure");
      profileBlock.reset();
      failRun("Error: launch plug-in failure.");
    }
    launched->pid = pid;
    TraceText("ZB-Launch GUI", "end");
    waitForAnswer(pid, &pb->status);

    std::uint8_t status = answerStatus(&pb->status);
    // Ended early (Escape) while the program still works on the blocks: end it
    // before the blocks go away, rather than leave it running on nothing.
    if (status == IPC_STATUS_PENDING && zvwin::isProcessAlive(pid)) zvwin::terminateProcess(pid);
    status = answerStatus(&pb->status);
    // A block cut short reads as zeros, which would pass for a finished answer.
    const CZVIPCBase* broken = brokenBlock({paramBlock.get(), pixelBlock.get()});

    if (st.lockedData) *st.lockedData = 0;
    launched.reset();
    profileBlock.reset();
    TraceInt("ZB-IPC OutStatus", status);

    if (status != IPC_STATUS_OK || broken) {
      // The host records the parameters the run started with.
      if (st.lockedRecord || LockHandles()) zv::WriteScriptParameters(*st.params, rec, st.lockedRecord);
      letProgramEnd(pid);
      if (broken) failBrokenBlock(*broken);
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
          failRun("Error: plug-in has crashed.");
        case IPC_STATUS_ERROR: {
          std::string message = ipcMessageText(pb->message);
          TraceText("ZB-doStart()", message.c_str());
          failRun(message.c_str());
        }
        default:
          TraceText("ZB-doStart()", "Error: unknown.");
          failRun("Error: unknown.");
      }
    }

    bool locked = takeAfterAnswer(*pixelBlock, pid);
    if (!saveOutData(pixelBlock->data(), rowBytes)) {
      if (locked) pixelBlock->unlock();
      failRun("Error: saveOutData failure.");
    }
    if (locked) pixelBlock->unlock();
    locked = takeAfterAnswer(*paramBlock, pid);
    std::memcpy(st.lockedRecord, pb->piParam, N);
    if (locked) paramBlock->unlock();
    // Cut while it was copied: the host drops what it was given (the run fails).
    requireIntactBlocks({paramBlock.get(), pixelBlock.get()});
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

void DoFinish() {
  TraceText("ZB-DoFinish()", "begin");
  // Without a locked record there is nothing to record.
  if (LockHandles()) zv::WriteScriptParameters(*shimState().params, shimState().record, shimState().lockedRecord);
  TraceText("ZB-DoFinish()", "end");
}

}  // namespace zvshim
