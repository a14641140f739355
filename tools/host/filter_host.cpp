// The host side of a filter run: selector order, record upkeep and advanceState.
#include "tools/host/filter_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/hostapi/descriptor_store.h"
#include "platform/hostapi/host_handles.h"

namespace zvhost {

namespace {

FilterHost* gActive = nullptr;  // advanceState carries no argument
constexpr OSErr paramErr = -50;

bool emptyRect(const VRect& r) { return r.right <= r.left || r.bottom <= r.top; }

int16 clamp16(int32 v) { return static_cast<int16>(std::clamp<int32>(v, -32768, 32767)); }

// Row and total bytes of a transfer buffer of h rows of w pixels (planes x bpc bytes
// each) and extra bytes a row; false when the figures do not fit this process: a row
// beyond the record's 32-bit row bytes, or a buffer beyond what it can address (a
// 32-bit host meets the latter with sizes a 64-bit host holds).
bool transferSize(int32 w, int32 h, int planes, int bpc, int32 extra, std::size_t* rowBytes, std::size_t* bytes) {
  if (w < 0 || h < 0 || planes < 1 || bpc < 1 || extra < 0) return false;
  const std::uint64_t row = std::uint64_t(w) * std::uint64_t(planes) * std::uint64_t(bpc) + std::uint64_t(extra);
  if (row > std::uint64_t(INT32_MAX)) return false;
  const std::uint64_t total = row * std::uint64_t(h);  // below 2^62: no wrap here
  if (total > std::uint64_t(std::vector<std::uint8_t>().max_size())) return false;
  *rowBytes = std::size_t(row);
  *bytes = std::size_t(total);
  return true;
}

// Fills buffer with bytes copies of value; false when the memory cannot be had.
bool fillBuffer(std::vector<std::uint8_t>* buffer, std::size_t bytes, std::uint8_t value) {
  try {
    buffer->assign(bytes, value);
    return true;
  } catch (const std::bad_alloc&) {
    buffer->clear();
    return false;
  } catch (const std::length_error&) {
    buffer->clear();
    return false;
  }
}

}  // namespace

FilterHost::FilterHost() = default;

FilterHost::~FilterHost() {
  if (gActive == this) gActive = nullptr;
  disposeHandle(record_.parameters);
  disposeHandle(reinterpret_cast<Handle>(data_));
  disposeHandle(descriptorParameters_.descriptor);
  disposeHandle(playback_);
  disposeHandle(recorded_);
  disposeHandle(iccHandle_);
  if (module_) ::dlclose(module_);
}

bool FilterHost::loadModule(const std::string& path, std::string* error) {
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    if (error) *error = ::dlerror();
    return false;
  }
  auto entry = reinterpret_cast<PluginEntry>(::dlsym(module, "PluginMain"));
  if (!entry) {
    if (error) *error = "no PluginMain in " + path;
    ::dlclose(module);
    return false;
  }
  if (module_) ::dlclose(module_);
  module_ = module;
  entry_ = entry;
  return true;
}

void FilterHost::setProfile(const std::vector<std::uint8_t>& icc) {
  profile_ = icc;
  profileSet_ = true;
  disposeHandle(iccHandle_);
  iccHandle_ = nullptr;
}

void FilterHost::setPlayback(Handle descriptor, bool showDialog) {
  disposeHandle(playback_);
  playback_ = descriptor ? makeDescriptor(descriptorItems(descriptor)) : nullptr;
  playbackDialog_ = showDialog;
}

void FilterHost::prepareRecord() {
  FilterRecord& r = record_;
  r.imageMode = settings_.imageMode >= 0 ? settings_.imageMode
                                         : (image_.bytesPerChannel == 2 ? plugInModeRGB48 : plugInModeRGBColor);
  VRect fr = settings_.filterRect;
  if (emptyRect(fr)) fr = VRect{0, 0, image_.height, image_.width};
  r.filterRect = Rect{clamp16(fr.top), clamp16(fr.left), clamp16(fr.bottom), clamp16(fr.right)};
  r.handleProcs = memoryHandleProcs();
  r.advanceState = &FilterHost::advanceStateProc;
  r.descriptorParameters = &descriptorParameters_;
  descriptorParameters_.readDescriptorProcs = descriptorReadProcs();
  descriptorParameters_.writeDescriptorProcs = descriptorWriteProcs();
  r.platformData = settings_.window;
  r.supportsPadding = settings_.supportsPadding;
  r.samplingSupport = settings_.samplingSupport;
  r.canUseICCProfiles = settings_.canUseICCProfiles;
  const std::vector<std::uint8_t>& icc = profileSet_ ? profile_ : image_.icc;
  if (!iccHandle_ && !icc.empty()) {
    iccHandle_ = newHandle(static_cast<int32>(icc.size()));
    if (iccHandle_) std::memcpy(handleData(iccHandle_), icc.data(), icc.size());
  }
  r.iCCprofileData = settings_.canUseICCProfiles ? iccHandle_ : nullptr;
  r.iCCprofileSize = r.iCCprofileData ? handleSize(iccHandle_) : 0;
  if (settings_.bigDocument) {
    big_.filterRect32 = fr;
    r.bigDocumentData = &big_;
  } else {
    r.bigDocumentData = nullptr;
  }
  r.inLayerPlanes = 3;
  r.inTransparencyMask = image_.hasTransparency ? 1 : 0;
  r.inLayerMasks = image_.hasLayerMask ? 1 : 0;
  r.outLayerPlanes = 3;
  r.outTransparencyMask = image_.hasTransparency && !settings_.transparencyLocked ? 1 : 0;
}

int16 FilterHost::call(int16 selector) {
  if (!entry_) return paramErr;
  prepareRecord();
  if (selector == filterSelectorPrepare) record_.maxSpace = settings_.maxSpace;
  FilterHost* previous = gActive;
  gActive = this;
  int16 result = noErr;
  entry_(selector, &record_, &data_, &result);
  gActive = previous;
  return result;
}

int16 FilterHost::about() {
  if (!entry_) return paramErr;
  AboutRecord aboutRecord{settings_.window, nullptr};
  int16 result = noErr;
  entry_(filterSelectorAbout, &aboutRecord, &data_, &result);
  return result;
}

int16 FilterHost::runFilter(bool withParameters) {
  HostImage before = image_;
  disposeHandle(descriptorParameters_.descriptor);
  Handle handedOut = playback_ ? makeDescriptor(descriptorItems(playback_)) : nullptr;
  descriptorParameters_.descriptor = handedOut;
  descriptorParameters_.playInfo = playbackDialog_ ? plugInDialogDisplay : plugInDialogDontDisplay;
  descriptorParameters_.recordInfo = plugInDialogOptional;
  big_.inRect32 = big_.outRect32 = big_.maskRect32 = VRect{0, 0, 0, 0};
  record_.inRect = record_.outRect = record_.maskRect = Rect{0, 0, 0, 0};

  int16 result = withParameters ? call(filterSelectorParameters) : noErr;
  if (result == noErr) result = call(filterSelectorPrepare);
  if (result == noErr) {
    result = call(filterSelectorStart);
    // The filter asks for more while it leaves a transfer rectangle set.
    for (long rounds = 0; result == noErr && transferPending(); ++rounds) {
      if (rounds > 10000000) {
        result = paramErr;
        break;
      }
      OSErr err = advance();
      result = err != noErr ? err : call(filterSelectorContinue);
    }
    commitOutput();
    dropBuffers();
  }
  if (result == noErr) result = call(filterSelectorFinish);
  if (result != noErr) image_ = std::move(before);

  // What the filter wrote for the host's actions is kept; an untouched copy goes.
  Handle left = descriptorParameters_.descriptor;
  descriptorParameters_.descriptor = nullptr;
  if (left && left != handedOut) {
    disposeHandle(recorded_);
    recorded_ = left;
  } else {
    disposeHandle(left);
  }
  return result;
}

OSErr FilterHost::advanceStateProc() { return gActive ? gActive->advance() : paramErr; }

VRect FilterHost::rectOf(Rect FilterRecord::*small, VRect BigDocumentStruct::*big) const {
  if (record_.bigDocumentData && big_.PluginUsing32BitCoordinates) return big_.*big;
  const Rect& r = record_.*small;
  return VRect{r.top, r.left, r.bottom, r.right};
}

bool FilterHost::transferPending() const {
  return !emptyRect(rectOf(&FilterRecord::inRect, &BigDocumentStruct::inRect32)) ||
         !emptyRect(rectOf(&FilterRecord::outRect, &BigDocumentStruct::outRect32)) ||
         !emptyRect(rectOf(&FilterRecord::maskRect, &BigDocumentStruct::maskRect32));
}

void FilterHost::commitOutput() {
  if (outBuffer_.empty() || emptyRect(outRect_)) return;
  int bpc = image_.bytesPerChannel;
  int planes = outHi_ - outLo_ + 1;
  std::size_t rowBytes = std::size_t(record_.outRowBytes);
  for (int32 y = outRect_.top; y < outRect_.bottom; ++y) {
    const std::uint8_t* src = outBuffer_.data() + std::size_t(y - outRect_.top) * rowBytes;
    for (int32 x = outRect_.left; x < outRect_.right; ++x)
      for (int p = 0; p < planes; ++p) {
        const std::uint8_t* s = src + (std::size_t(x - outRect_.left) * planes + p) * bpc;
        if (std::uint8_t* d = image_.samplePtr(x, y, outLo_ + p)) std::memcpy(d, s, std::size_t(bpc));
      }
  }
}

void FilterHost::dropBuffers() {
  inBuffer_.clear();
  outBuffer_.clear();
  outRect_ = VRect{0, 0, 0, 0};
  record_.inData = nullptr;
  record_.outData = nullptr;
  record_.inRowBytes = 0;
  record_.outRowBytes = 0;
}

OSErr FilterHost::advance() {
  ++advanceCalls_;
  advanceError_.clear();
  // What the filter wrote into the previous output buffer becomes part of the document.
  commitOutput();
  dropBuffers();
  auto failWith = [this](const char* text, OSErr err = paramErr) {
    advanceError_ = text;
    return err;
  };
  constexpr const char* kNoRoom = "the transfer buffer does not fit in this host's memory";

  const int bpc = image_.bytesPerChannel;
  const VRect in = rectOf(&FilterRecord::inRect, &BigDocumentStruct::inRect32);
  const VRect out = rectOf(&FilterRecord::outRect, &BigDocumentStruct::outRect32);
  const int planeCount = image_.planeCount();
  auto planesOk = [planeCount](int16 lo, int16 hi) { return lo >= 0 && hi < planeCount && lo <= hi; };
  if (record_.samplingSupport && record_.inputRate != 0 && record_.inputRate != 0x10000)
    return failWith("only full-size sampling is offered");

  if (!emptyRect(in)) {
    if (!planesOk(record_.inLoPlane, record_.inHiPlane)) return failWith("input planes out of range");
    bool inside = in.left >= 0 && in.top >= 0 && in.right <= image_.width && in.bottom <= image_.height;
    int16 padding = record_.supportsPadding ? record_.inputPadding : int16(-3);
    if (!inside && padding == -3) return failWith("input rectangle outside the image");
    int planes = record_.inHiPlane - record_.inLoPlane + 1;
    int32 w = in.right - in.left, h = in.bottom - in.top;
    std::size_t rowBytes = 0, bytes = 0;
    if (!transferSize(w, h, planes, bpc, settings_.extraInRowBytes, &rowBytes, &bytes) ||
        !fillBuffer(&inBuffer_, bytes, 0xA5))  // the marker in the extra bytes
      return failWith(kNoRoom, memFullErr);
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x)
        for (int p = 0; p < planes; ++p) {
          int32 sx = in.left + x, sy = in.top + y;
          std::uint8_t* dst = inBuffer_.data() + std::size_t(y) * rowBytes + (std::size_t(x) * planes + p) * bpc;
          bool outside = sx < 0 || sy < 0 || sx >= image_.width || sy >= image_.height;
          if (outside && padding >= 0) {
            std::memset(dst, padding, std::size_t(bpc));
            continue;
          }
          if (outside && padding == -2) continue;  // left as it is
          sx = std::clamp(sx, 0, image_.width - 1);  // edge replication
          sy = std::clamp(sy, 0, image_.height - 1);
          std::memcpy(dst, image_.samplePtr(sx, sy, record_.inLoPlane + p), std::size_t(bpc));
        }
    record_.inData = inBuffer_.data();
    record_.inRowBytes = static_cast<int32>(rowBytes);
  }

  if (!emptyRect(out)) {
    if (!planesOk(record_.outLoPlane, record_.outHiPlane)) return failWith("output planes out of range");
    if (settings_.transparencyLocked && image_.hasTransparency && record_.outLoPlane <= 3 && record_.outHiPlane >= 3)
      return failWith("the transparency is locked");
    if (out.left < 0 || out.top < 0 || out.right > image_.width || out.bottom > image_.height)
      return failWith("output rectangle outside the image");
    int planes = record_.outHiPlane - record_.outLoPlane + 1;
    int32 w = out.right - out.left, h = out.bottom - out.top;
    std::size_t rowBytes = 0, bytes = 0;
    if (!transferSize(w, h, planes, bpc, settings_.extraOutRowBytes, &rowBytes, &bytes) ||
        !fillBuffer(&outBuffer_, bytes, 0x5A))
      return failWith(kNoRoom, memFullErr);
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x)
        for (int p = 0; p < planes; ++p)
          std::memcpy(outBuffer_.data() + std::size_t(y) * rowBytes + (std::size_t(x) * planes + p) * bpc,
                      image_.samplePtr(out.left + x, out.top + y, record_.outLoPlane + p), std::size_t(bpc));
    record_.outData = outBuffer_.data();
    record_.outRowBytes = static_cast<int32>(rowBytes);
    outRect_ = out;
    outLo_ = record_.outLoPlane;
    outHi_ = record_.outHiPlane;
  }
  return noErr;
}

}  // namespace zvhost
