// Processor query: the most capable instruction-set level this machine offers.
#pragma once

#include "platform/ipp/ippdefs.h"

enum IppCpuType {
  ippCpuUnknown = 0,
  ippCpuSSE2    = 0x10,
  ippCpuSSE3    = 0x11,
  ippCpuSSSE3   = 0x12,
  ippCpuSSE41   = 0x13,
  ippCpuSSE42   = 0x14,
  ippCpuAVX     = 0x15,
  ippCpuAVX2    = 0x16,
  ippCpuAVX512  = 0x17,
  ippCpuOther   = 0xff,   // not an x86-64 processor
};

IppCpuType ippGetCpuType();
