// Timing dependencies: the rule that turns the time requested of a frame into the times
// its sources must hold, oldest first. The 2x rule takes a window of source frames
// centred on the one nearest the request; the deinterlacing rule takes five source
// frames around the field the request designates and tells that field's parity.
#pragma once

#include <cstdint>

#include "frames/frame_time.h"

class DependTimes {
public:
  static constexpr int kCapacity = 32;

  int32_t count = 0;            // number of needed source times
  int32_t times[kCapacity];     // needed times, oldest first; all TIME_NONE at construction
  int32_t parity = 0;           // field parity, set by the deinterlacing rule only

  DependTimes(int32_t neededCount, int32_t period);
  virtual ~DependTimes() = default;
  DependTimes(const DependTimes&) = delete;
  DependTimes& operator=(const DependTimes&) = delete;

  // Fills times (and parity) for a requested time t; 0, or a frame code.
  virtual int computeTimes(int32_t t);

  int32_t period() const { return period_; }
  // Keeps the old period (and answers false) when the new one is below 1, so that no
  // rule ever divides by it.
  bool setPeriod(int32_t period);

protected:
  // times[k] = start + k x period for k < count, in 64 bits: a slot that leaves the
  // 32-bit time range holds TIME_NONE (no content can exist for it).
  void fillFrom(int64_t start);

private:
  int32_t period_ = 1;
};

class DependTimes2X final : public DependTimes {
public:
  explicit DependTimes2X(int32_t period) : DependTimes(7, period) {}
  int computeTimes(int32_t t) override;
};

class DependTimesDI final : public DependTimes {
public:
  explicit DependTimesDI(int32_t period) : DependTimes(5, period) {}
  int computeTimes(int32_t t) override;
};
