// Selector dispatch, handles, memory figures and the host image transfer.
#include "plugin/shim/filter_entry.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/win/msgbox.h"
#include "plugin/trace/zvtrace.h"

namespace zvshim {

namespace {

// Runs one host call of a filter module from start to end. pluginMain fills the shared gState from
// its arguments, dispatches on the selector and finally unlocks the handles; the other functions
// read their record, data slot and result from gState, so they need that setup first. Parameters
// and Prepare create the two handles and load defaults, while getInData and saveOutData set
// rectangles and planes, let the host's advanceState supply a buffer and then copy rows.
ShimState gState;

constexpr VRect kEmptyRect{0, 0, 0, 0};

bool usesBigDocument(const FilterRecord* rec) {
  return rec->bigDocumentData && rec->bigDocumentData->PluginUsing32BitCoordinates;
}

int16 clamp16(int32 v) { return static_cast<int16>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

// The 16-bit rectangle is filled in both modes, clamped: a right edge of 40000 becomes 32767
// there, while the 32-bit one keeps 40000.
void setRect(FilterRecord* rec, Rect FilterRecord::*small, VRect BigDocumentStruct::*big, const VRect& r) {
  if (usesBigDocument(rec)) rec->bigDocumentData->*big = r;
  rec->*small = Rect{clamp16(r.top), clamp16(r.left), clamp16(r.bottom), clamp16(r.right)};
}

void traceRect(const char* label, const VRect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d %d", r.left, r.top, r.right - r.left, r.bottom - r.top);
  TraceText(label, text);
}

// Asks for the filter rectangle as input or output, planes 0..2 both ways.
bool requestTransfer(bool input) {
  FilterRecord* rec = gState.record;
  VRect fr = filterRect();
  setRect(rec, &FilterRecord::inRect, &BigDocumentStruct::inRect32, input ? fr : kEmptyRect);
  setRect(rec, &FilterRecord::outRect, &BigDocumentStruct::outRect32, input ? kEmptyRect : fr);
  setRect(rec, &FilterRecord::maskRect, &BigDocumentStruct::maskRect32, kEmptyRect);
  rec->inLoPlane = 0;
  rec->inHiPlane = 2;
  rec->outLoPlane = 0;
  rec->outHiPlane = 2;
  if (rec->supportsPadding) {
    rec->inputPadding = -3;  // reading outside the image is an error
    rec->outputPadding = -3;
  }
  if (rec->samplingSupport) rec->inputRate = 0x10000;
  // Rectangles and planes must be set before this call, because the host answers them by filling
  // inData or outData and the row sizes.
  return rec->advanceState && rec->advanceState() == noErr;
}

// Bytes of one row of the filter rectangle; 0 when there is nothing to move.
std::size_t rowBytesOf(const VRect& r, bool is16) {
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  // Three interleaved samples of two bytes or one: 100 pixels take 600 or 300 bytes.
  return static_cast<std::size_t>(r.right - r.left) * (is16 ? 6 : 3);
}

void about() {
  const ShimProduct* p = gState.product;
  MessageBox(gState.owner, p->aboutText, gState.params->productName, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

ShimState& shimState() { return gState; }

void setResult(OSErr err) {
  if (gState.result) *gState.result = err;
}

OSErr result() { return gState.result ? *gState.result : noErr; }

VRect filterRect() {
  const FilterRecord* rec = gState.record;
  if (usesBigDocument(rec)) return rec->bigDocumentData->filterRect32;
  const Rect& r = rec->filterRect;
  return VRect{r.top, r.left, r.bottom, r.right};
}

bool AllocParamsHandle() {
  FilterRecord* rec = gState.record;
  Handle h = rec->handleProcs && rec->handleProcs->newProc
                 ? rec->handleProcs->newProc(static_cast<int32>(gState.params->recordSize))
                 : nullptr;
  rec->parameters = h;
  if (!h) setResult(memFullErr);
  return h != nullptr;
}

bool AllocDataHandle() {
  FilterRecord* rec = gState.record;
  Handle h = rec->handleProcs && rec->handleProcs->newProc ? rec->handleProcs->newProc(4) : nullptr;
  *gState.data = reinterpret_cast<std::intptr_t>(h);
  if (!h) setResult(memFullErr);
  return h != nullptr;
}

// On success both locked pointers are set; the size test is left out when the host has no
// getSizeProc. Locks taken here are released by UnlockHandles at the end of pluginMain.
bool LockHandles() {
  FilterRecord* rec = gState.record;
  Handle data = reinterpret_cast<Handle>(*gState.data);
  if (!rec->parameters || !data || !rec->handleProcs || !rec->handleProcs->lockProc) {
    setResult(filterBadParameters);
    return false;
  }
  // A handle too small for this product's record (another product's, or a damaged
  // one) would be written past its end.
  if (rec->handleProcs->getSizeProc &&
      (rec->handleProcs->getSizeProc(rec->parameters) < static_cast<int32>(gState.params->recordSize) ||
       rec->handleProcs->getSizeProc(data) < 4)) {
    setResult(filterBadParameters);
    return false;
  }
  gState.lockedRecord = rec->handleProcs->lockProc(rec->parameters, true);
  gState.lockedData = reinterpret_cast<int32*>(rec->handleProcs->lockProc(data, true));
  if (!gState.lockedRecord || !gState.lockedData) {
    // If just one lock worked, its pointer is dropped too, so no code sees half a pair.
    gState.lockedRecord = nullptr;
    gState.lockedData = nullptr;
    setResult(memFullErr);
    return false;
  }
  return true;
}

// Runs after every selector but About, also after one that failed to allocate, hence the null
// tests on both handles.
void UnlockHandles() {
  FilterRecord* rec = gState.record;
  if (!rec || !rec->handleProcs || !rec->handleProcs->unlockProc) return;
  Handle data = gState.data ? reinterpret_cast<Handle>(*gState.data) : nullptr;
  if (data) rec->handleProcs->unlockProc(data);
  if (rec->parameters) rec->handleProcs->unlockProc(rec->parameters);
  gState.lockedRecord = nullptr;
  gState.lockedData = nullptr;
}

// Bitmap mode counts as 8-bit. For an unsupported mode *is16 is left as it was, so callers must
// test the return value first.
bool Is16BitMode(bool* is16) {
  switch (gState.record->imageMode) {
    case plugInModeBitmap:
    case plugInModeRGBColor: *is16 = false; return true;
    case plugInModeRGB48: *is16 = true; return true;
    default: setResult(filterBadMode); return false;
  }
}

void ResetTransferRects() {
  FilterRecord* rec = gState.record;
  setRect(rec, &FilterRecord::inRect, &BigDocumentStruct::inRect32, kEmptyRect);
  setRect(rec, &FilterRecord::outRect, &BigDocumentStruct::outRect32, kEmptyRect);
  setRect(rec, &FilterRecord::maskRect, &BigDocumentStruct::maskRect32, kEmptyRect);
}

// rowStep is the distance in bytes between rows of dst and may exceed a row: 100 pixels at 8 bits
// with rowStep 304 fill 300 bytes and leave 4 alone. Without dst the host is only asked for the
// data. Only a bad mode sets the result here; after other failures just the return value tells.
bool getInData(void* dst, std::int32_t rowStep) {
  TraceText("ZB-getInData()", "begin");
  bool is16 = false;
  if (!Is16BitMode(&is16)) return false;
  if (!requestTransfer(true)) return false;
  VRect fr = filterRect();
  traceRect("ZB-getInData(), inRect", fr);
  if (dst) {
    FilterRecord* rec = gState.record;
    std::size_t bytes = rowBytesOf(fr, is16);
    // The host's rows and our buffer must both hold a whole row.
    if (bytes && (!rec->inData || rowStep < 0 || static_cast<std::size_t>(rowStep) < bytes ||
                  static_cast<std::size_t>(rec->inRowBytes < 0 ? -rec->inRowBytes : rec->inRowBytes) < bytes))
      return false;
    const char* src = static_cast<const char*>(rec->inData);
    char* out = static_cast<char*>(dst);
    // inRowBytes is signed, so the offset also follows a host buffer stored bottom up; bytes is 0
    // for an empty rectangle and skips the loop.
    for (int32 row = 0; bytes && row < fr.bottom - fr.top; ++row)
      std::memcpy(out + std::ptrdiff_t(row) * rowStep, src + std::ptrdiff_t(row) * rec->inRowBytes, bytes);
  }
  TracePtr("ZB-getInData() - end", dst);
  return true;
}

bool saveOutData(const void* srcBuffer, std::int32_t rowStep) {
  TraceText("ZB-saveOutData()", "begin");
  bool is16 = false;
  if (!Is16BitMode(&is16)) return false;
  // The host must be asked before copying, as outData is the buffer it supplies for this
  // rectangle.
  if (!requestTransfer(false)) return false;
  VRect fr = filterRect();
  traceRect("ZB-saveOutData(), outRect", fr);
  if (srcBuffer) {
    FilterRecord* rec = gState.record;
    std::size_t bytes = rowBytesOf(fr, is16);
    if (bytes && (!rec->outData || rowStep < 0 || static_cast<std::size_t>(rowStep) < bytes ||
                  static_cast<std::size_t>(rec->outRowBytes < 0 ? -rec->outRowBytes : rec->outRowBytes) < bytes))
      return false;
    const char* src = static_cast<const char*>(srcBuffer);
    char* out = static_cast<char*>(rec->outData);
    for (int32 row = 0; bytes && row < fr.bottom - fr.top; ++row)
      std::memcpy(out + std::ptrdiff_t(row) * rec->outRowBytes, src + std::ptrdiff_t(row) * rowStep, bytes);
  }
  TraceText("ZB-saveOutData()", "end");
  return true;
}

namespace {

void loadDefaultsAndClearData() {
  // A failed allocation has already set the result, so the defaults are written only when both
  // handles exist and lock.
  if (result() == noErr && LockHandles()) {
    zv::LoadDefaultParams(*gState.params, gState.lockedRecord);
    *gState.lockedData = 0;
  }
}

}  // namespace

void DoParameters() {
  FilterRecord* rec = gState.record;
  TraceInt("ZB-DoParameters() - begin, imageMode", rec->imageMode);
  if (!rec->parameters) AllocParamsHandle();
  if (!*gState.data) AllocDataHandle();
  // Every Parameters call starts again from the product's defaults.
  loadDefaultsAndClearData();
  TraceInt("ZB-DoParameters() - end, gResult", result());
}

// maxSpace is only ever lowered, while bufferSpace is overwritten. For 1000 by 1000 pixels they
// become at most 2000000 and exactly 5000000; 500 million pixels would give 2500000000, so
// bufferSpace stops at 2147483647.
void memoryFigures(std::int64_t pixels, int32* maxSpace, int32* bufferSpace) {
  auto saturate = [](std::int64_t v) -> int32 { return v > INT32_MAX ? INT32_MAX : (v < 0 ? 0 : int32(v)); };
  if (pixels < 0) pixels = 0;
  if (*maxSpace > 2 * pixels) *maxSpace = saturate(2 * pixels);
  *bufferSpace = saturate(5 * pixels);
}

// Whether the record is kept depends on the handles: with both present it is only locked, which
// also checks its size; when either is missing, it is filled with defaults once the missing ones
// are allocated.
void DoPrepare() {
  FilterRecord* rec = gState.record;
  TraceText("ZB-DoPrepare()", "begin");
  if (!rec->parameters) {
    if (AllocParamsHandle() && (*gState.data || AllocDataHandle())) loadDefaultsAndClearData();
  } else if (*gState.data) {
    LockHandles();  // the recorded parameters stay
  } else if (AllocDataHandle()) {
    loadDefaultsAndClearData();
  }
  VRect fr = filterRect();
  std::int64_t n = std::int64_t(fr.right - fr.left) * std::int64_t(fr.bottom - fr.top);
  memoryFigures(n, &rec->maxSpace, &rec->bufferSpace);
  TraceInt("ZB-DoPrepare() - end, image size", n > INT32_MAX ? INT32_MAX : int(n < 0 ? 0 : n));
}

void pluginMain(const ShimProduct& product, int16 selector, void* recordPtr, std::intptr_t* data, int16* resultPtr) {
  // Without a result word no error could be reported.
  if (!resultPtr) return;
  if (!gState.sessionStarted) {
    gState.sessionStarted = true;
    TraceNewSession(product.entryTrace);
  }
  TraceText("ZB-PluginMain()", "begin");
  gState.product = &product;
  gState.params = &zv::paramSet(product.product);
  gState.data = data;
  gState.result = resultPtr;
  gState.lockedRecord = nullptr;
  gState.lockedData = nullptr;
  *resultPtr = noErr;
  if (selector == filterSelectorAbout) {
    // About receives an AboutRecord, not a FilterRecord, so record is null and helpers that read
    // it must not run.
    gState.record = nullptr;
    auto* aboutRecord = static_cast<AboutRecord*>(recordPtr);
    gState.sSPBasic = aboutRecord ? aboutRecord->sSPBasic : nullptr;
    gState.owner = aboutRecord ? aboutRecord->platformData : nullptr;
  } else {
    gState.record = static_cast<FilterRecord*>(recordPtr);
    if (!gState.record || !data) {
      *resultPtr = filterBadParameters;
      TraceText("ZB-PluginMain()", "end");
      return;
    }
    gState.sSPBasic = gState.record->sSPBasic;
    gState.owner = gState.record->platformData;
    // Opting in has to come before any rectangle is read or set, as usesBigDocument tests this
    // flag.
    if (gState.record->bigDocumentData) gState.record->bigDocumentData->PluginUsing32BitCoordinates = 1;
  }
  TraceInt("ZB-Selector", selector);
  try {
    switch (selector) {
      case filterSelectorAbout: about(); break;
      case filterSelectorParameters: DoParameters(); break;
      case filterSelectorPrepare: DoPrepare(); break;
      case filterSelectorStart: DoStart(); break;
      // Empty rectangles tell the host that no further Continue call is needed.
      case filterSelectorContinue: ResetTransferRects(); break;
      case filterSelectorFinish: DoFinish(); break;
      default: break;
    }
  } catch (...) {
    // Nothing may cross into the host; what escapes the selectors is a lack of memory.
    *resultPtr = memFullErr;
  }
  // Placed after the catch, so a selector that threw still gives its locks back.
  if (selector != filterSelectorAbout) UnlockHandles();
  TraceText("ZB-PluginMain()", "end");
}

}  // namespace zvshim
