// A host for filter modules: holds the document, the filter record, the
// parameters and data handles and the scripting descriptors, plays the
// selectors, and answers advanceState by moving the requested rectangles and
// planes between the document and the buffers it hands the filter. Rows it hands
// out may carry extra bytes (a foreign row stride) filled with a marker, so that
// a filter copying them would show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hostapi/hostapi.h"
#include "imageio/host_image.h"

namespace zvhost {

using PluginEntry = void (*)(int16 selector, void* record, std::intptr_t* data, int16* result);

struct HostSettings {
  int16 imageMode = -1;         // -1: from the document's depth
  VRect filterRect{0, 0, 0, 0};  // empty: the whole document
  int32 extraInRowBytes = 0;    // bytes added to every row handed to the filter
  int32 extraOutRowBytes = 0;
  bool bigDocument = true;      // offers the 32-bit rectangles
  bool supportsPadding = true;
  bool samplingSupport = true;
  bool canUseICCProfiles = true;
  int32 maxSpace = 1 << 30;
  void* window = nullptr;       // platformData
  bool transparencyLocked = false;  // the layer's transparency may not be written
};

class FilterHost {
public:
  FilterHost();
  ~FilterHost();
  FilterHost(const FilterHost&) = delete;
  FilterHost& operator=(const FilterHost&) = delete;

  // Loads a filter module and finds its PluginMain.
  bool loadModule(const std::string& path, std::string* error);
  // Uses an entry of this process instead of a module's.
  void setEntry(PluginEntry entry) { entry_ = entry; }

  HostImage& image() { return image_; }
  HostSettings& settings() { return settings_; }
  // The profile passed to the filter (by default the document's).
  void setProfile(const std::vector<std::uint8_t>& icc);

  // Calls one selector with the record as it stands; returns the result.
  int16 call(int16 selector);
  // One filter run as the host plays it: Parameters (when asked), Prepare, Start,
  // Continue while the filter asks for data, Finish. On any failure the document
  // is restored and the remaining selectors are not called.
  int16 runFilter(bool withParameters);
  // About, with the about record.
  int16 about();

  // Playback: a copy of the descriptor is handed to the next runs (null: none);
  // showDialog says whether the host plays the step with its dialog.
  void setPlayback(Handle descriptor, bool showDialog);
  // The descriptor the filter recorded in the last run (owned by the host).
  Handle recordedDescriptor() const { return recorded_; }

  FilterRecord& record() { return record_; }
  BigDocumentStruct& bigDocument() { return big_; }
  Handle parametersHandle() const { return record_.parameters; }
  Handle dataHandle() const { return reinterpret_cast<Handle>(data_); }
  std::intptr_t& dataSlot() { return data_; }
  int advanceCalls() const { return advanceCalls_; }
  // The last advanceState failure, for messages.
  const std::string& lastAdvanceError() const { return advanceError_; }

private:
  static OSErr advanceStateProc();
  OSErr advance();
  void prepareRecord();
  void commitOutput();
  void dropBuffers();
  VRect rectOf(Rect FilterRecord::*small, VRect BigDocumentStruct::*big) const;
  bool transferPending() const;

  void* module_ = nullptr;
  PluginEntry entry_ = nullptr;
  HostImage image_;
  HostSettings settings_;
  std::vector<std::uint8_t> profile_;
  bool profileSet_ = false;
  FilterRecord record_{};
  BigDocumentStruct big_{};
  PIDescriptorParameters descriptorParameters_{};
  Handle iccHandle_ = nullptr;
  std::intptr_t data_ = 0;
  Handle playback_ = nullptr;
  bool playbackDialog_ = true;
  Handle recorded_ = nullptr;
  // Buffers of the current advanceState.
  std::vector<std::uint8_t> inBuffer_, outBuffer_;
  VRect outRect_{0, 0, 0, 0};
  int16 outLo_ = 0, outHi_ = -1;
  int advanceCalls_ = 0;
  std::string advanceError_;
};

}  // namespace zvhost
