// Test support: what the 2x tile core did, call by call. RecordingProbe keeps every
// record (from any thread); ProbeScope installs a probe for a scope and puts the earlier
// one back afterwards.
#pragma once

#include <mutex>
#include <vector>

#include "sr/tile_core.h"

namespace zvtest {

class RecordingProbe final : public TileCoreProbe {
public:
  void record(const TileCoreRecord& r) override {
    std::lock_guard<std::mutex> lock(mutex_);
    records.push_back(r);
  }
  std::vector<TileCoreRecord> records;

private:
  std::mutex mutex_;
};

class ProbeScope {
public:
  explicit ProbeScope(TileCoreProbe* p) : saved_(setTileCoreProbe(p)) {}
  ~ProbeScope() { setTileCoreProbe(saved_); }
  ProbeScope(const ProbeScope&) = delete;
  ProbeScope& operator=(const ProbeScope&) = delete;

private:
  TileCoreProbe* saved_;
};

}  // namespace zvtest
