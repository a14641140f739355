// Basic types of our image and signal primitive layer.
// Every primitive addresses the ROI origin, takes row steps in bytes and sizes as
// {width, height}, and returns a status: 0 for success, negative for an error.
#pragma once

#include <cstdint>

typedef uint8_t  Ipp8u;
typedef int8_t   Ipp8s;
typedef uint16_t Ipp16u;
typedef int16_t  Ipp16s;
typedef uint32_t Ipp32u;
typedef int32_t  Ipp32s;
typedef int64_t  Ipp64s;
typedef float    Ipp32f;
typedef double   Ipp64f;

struct Ipp32fc { Ipp32f re; Ipp32f im; };

struct IppiSize  { int width; int height; };
struct IppiPoint { int x; int y; };
struct IppiRect  { int x; int y; int width; int height; };

typedef int IppStatus;

enum : IppStatus {
  ippStsNoErr          = 0,
  ippStsSizeErr        = -6,
  ippStsBadArgErr      = -5,
  ippStsNullPtrErr     = -8,
  ippStsMemAllocErr    = -9,
  ippStsDivByZeroErr   = -10,
  ippStsOutOfRangeErr  = -11,
  ippStsStepErr        = -14,
  ippStsAnchorErr      = -34,
  ippStsMaskSizeErr    = -33,
  ippStsNotSupportedModeErr = -9999,
  // warnings (positive): the call completed
  ippStsDivByZero      = 6,
};

// Float-to-integer rounding: ippRndZero truncates, ippRndNear rounds half to even.
enum IppRoundMode { ippRndZero = 0, ippRndNear = 1 };

// Relations of the compare primitives.
enum IppCmpOp { ippCmpLess, ippCmpLessEq, ippCmpEq, ippCmpGreaterEq, ippCmpGreater };
