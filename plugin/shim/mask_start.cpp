// The Start and Finish selectors of the masking product: the layer's mask plane
// (its layer mask, else its transparency) and its colours go to the masking
// program through the mask and colour blocks; only the mask plane and the
// 16-byte record come back. No scripting values, no profile, no second box; the
// program is ended after the wait whatever it answered.
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "plugin/ipc/czvipc.h"
#include "plugin/ipc/run_names.h"
#include "plugin/shim/filter_entry.h"
#include "plugin/shim/mask_planes.h"
#include "plugin/shim/run_program.h"

namespace zvshim {

namespace {

constexpr const char* kCppError = "Error: C++ exception, please report this error to Zelvo Labs.";

// Consumes a recorded descriptor without taking values from it; the show flag
// starts from the data word's low byte and follows the host's play mode when a
// descriptor was there.
void ReadMaskScriptParameters(bool* showDialog) {
  ShimState& st = shimState();
  *showDialog = st.lockedData && (*st.lockedData & 0xFF) != 0;
  PIDescriptorParameters* dp = st.record->descriptorParameters;
  if (!dp || !dp->readDescriptorProcs || !dp->descriptor) return;
  ReadDescriptorProcs* procs = dp->readDescriptorProcs;
  DescriptorKeyID keys[] = {zvFourCC("Amnt"), zvFourCC("disP"), 0};
  if (PIReadDescriptor token = procs->openReadDescriptorProc(dp->descriptor, keys)) {
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    int32 flags = 0;
    procs->getKeyProc(token, &key, &type, &flags);  // the first key ends the reading
    procs->closeReadDescriptorProc(token);
  }
  if (st.record->handleProcs && st.record->handleProcs->disposeProc)
    st.record->handleProcs->disposeProc(dp->descriptor);
  dp->descriptor = nullptr;
  *showDialog = dp->playInfo == plugInDialogDisplay;
}

void runMask() {
  ShimState& st = shimState();
  FilterRecord* rec = st.record;
  const std::string runTag = zv::ipc::newRunTag();
  const zv::ipc::RunBlockNames names = zv::ipc::runBlockNames(zv::Product::Matuk, runTag);
  MaskParams kept;
  std::memcpy(&kept, st.lockedRecord, sizeof kept);
  bool showDialog = true;
  ReadMaskScriptParameters(&showDialog);

  std::unique_ptr<CZVIPC<MaskIpcParamBlock>> paramBlock;
  std::unique_ptr<CZVIPC<std::uint8_t>> maskBlock, colourBlock;
  pid_t pid = 0;
  try {
    if (rec->inTransparencyMask == 0) failRun("Background layers cannot be used. Please create a duplicate layer.");
    if (rec->outTransparencyMask == 0) failRun("Transparency is locked, please unclock the transparency.");
    const int16 maskPlane = int16(rec->inLayerPlanes + (rec->inLayerMasks > 0 ? rec->inTransparencyMask : 0));
    const std::int32_t hasLayerMask = rec->inLayerMasks > 0 ? 1 : 0;

    zv::ipc::removeEndedRunBlocks(zv::Product::Matuk);
    paramBlock = std::make_unique<CZVIPC<MaskIpcParamBlock>>(names.param.c_str(), 1);
    MaskIpcParamBlock* pb = paramBlock->data();
    if (!pb) failRun("Error: cannot create paramsShMem.");
    std::memcpy(&pb->params, st.lockedRecord, sizeof pb->params);
    pb->showDialog = showDialog ? 1 : 0;
    pb->status = IPC_STATUS_PENDING;
    pb->message[0] = '\0';

    const VRect fr = filterRect();
    const std::int32_t width = fr.right - fr.left, height = fr.bottom - fr.top;
    pb->width = width;
    pb->height = height;
    pb->maskRowBytes = ipcMaskRowBytes(width);
    pb->colourRowBytes = ipcColourRowBytes(width);
    // A block of no bytes cannot be made (a count of 0 would open one instead).
    if (width <= 0 || height <= 0 || width > (INT32_MAX - 3) / 4) failRun("Error: cannot create maskShMem.");
    const std::size_t maskRowBytes = std::size_t(pb->maskRowBytes), colourRowBytes = std::size_t(pb->colourRowBytes);

    maskBlock = std::make_unique<CZVIPC<std::uint8_t>>(names.pixels.c_str(), maskRowBytes * std::size_t(height));
    if (!maskBlock->data()) failRun("Error: cannot create maskShMem.");
    colourBlock = std::make_unique<CZVIPC<std::uint8_t>>(names.profile.c_str(), colourRowBytes * std::size_t(height));
    if (!colourBlock->data()) failRun("Error: cannot create argbShMem.");

    if (!GetLayerPlane8(maskPlane, fr, maskBlock->data(), maskRowBytes, 1)) failRun("Error: cannot get mask layer.");
    pb->hasLayerMask = hasLayerMask;
    std::memset(colourBlock->data(), 0xFF, colourRowBytes * std::size_t(height));
    // Pixels are B, G, R, A in the colour block.
    if (!GetLayerPlane8(0, fr, colourBlock->data() + 2, colourRowBytes, 4)) failRun("Error: getAInPlane R failure.");
    if (!GetLayerPlane8(1, fr, colourBlock->data() + 1, colourRowBytes, 4)) failRun("Error: getAInPlane G failure.");
    if (!GetLayerPlane8(2, fr, colourBlock->data() + 0, colourRowBytes, 4)) failRun("Error: getAInPlane B failure.");

    std::string folder, program;
    findProgram(*st.product, &folder, &program);
    if (!launchProgram(program, folder, runTag, &pid)) failRun("Error: launch plug-in failure.");
    waitForAnswer(pid, &pb->status);

    if (st.lockedData) *st.lockedData = 0;
    TerminateUiProcess(pid);  // whether or not it still runs
    const std::uint8_t status = answerStatus(&pb->status);
    requireIntactBlocks({paramBlock.get(), maskBlock.get(), colourBlock.get()});
    if (status != IPC_STATUS_OK) {
      std::memcpy(st.lockedRecord, &kept, sizeof kept);
      switch (status) {
        case IPC_STATUS_CANCELLED: ReportError(nullptr); return;
        case IPC_STATUS_PENDING: failRun("Error: plug-in has crashed.");
        case IPC_STATUS_ERROR: failRun(ipcMessageText(pb->message).c_str());
        default: failRun("Error: unknown.");
      }
    }
    bool locked = takeAfterAnswer(*maskBlock, pid);
    if (!PutLayerPlane8(maskPlane, fr, maskBlock->data(), maskRowBytes, 1)) {
      if (locked) maskBlock->unlock();
      failRun("Error: cannot update mask.");
    }
    if (locked) maskBlock->unlock();
    locked = takeAfterAnswer(*paramBlock, pid);
    std::memcpy(st.lockedRecord, &pb->params, sizeof pb->params);
    if (locked) paramBlock->unlock();
    requireIntactBlocks({paramBlock.get(), maskBlock.get()});
    maskBlock.reset();
    colourBlock.reset();
    paramBlock.reset();
    ResetTransferRects();
    if (rec->advanceState) rec->advanceState();
  } catch (int code) {
    // A reported error has shown its box; a failure of the exchange itself
    // (negative codes) has not, and must not pass for success.
    if (code != 1) ReportError(kCppError);
    else setResult(userCanceledErr);
  } catch (const std::exception&) {
    ReportError(kCppError);
  }
  if (pid > 0) TerminateUiProcess(pid);
  shimState().waitStatus = nullptr;
  shimState().uiPid = 0;
}

}  // namespace

void DoStart() {
  if (!LockHandles()) return;  // -108 or -30100, nothing created
  bool is16 = false;
  if (!Is16BitMode(&is16)) return;
  runMask();
}

// Nothing is recorded for the host's actions.
void DoFinish() { LockHandles(); }

}  // namespace zvshim
