// Handles of the video engines: an id telling kind and sample depth, and the engine. Every
// live handle is in a process-wide registry, so a null, released or foreign pointer is
// recognised as invalid without being read. The functions here are the handle calls of
// the library's exports (which only add their C linkage); they write the debug trace lines
// of the 2x kinds and the common calls (the deinterlacing kind traces nothing).
#pragma once

#include <cstdint>

#include "frames/rez_settings.h"

inline constexpr int32_t REZ_ID_DI8 = 63857;
inline constexpr int32_t REZ_ID_DI16 = 63858;
inline constexpr int32_t REZ_ID_2X8 = 63957;
inline constexpr int32_t REZ_ID_2X16 = 63958;
inline constexpr int32_t REZ_ID_DI2X8 = 64057;
inline constexpr int32_t REZ_ID_DI2X16 = 64058;

class RezEngine;

struct RezHandle {
  int32_t id = 0;
  RezEngine* engine = nullptr;  // owned; null marks a handle that every call refuses
};

namespace rez {

// Null (nothing built, nothing kept) for a pixel type other than 1 (8-bit) or 2 (16-bit), a
// period below 1, a size below 1 x 1, or when memory runs out.
RezHandle* rez2XInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period, int tolerance,
                     int width, int height, int pixelType);
// 0, or REZ_INVALID_HANDLE (nothing changed) for a handle that is not a live Rez2X handle.
int rez2XParam(RezHandle* h, int period, float errorScale, float errorScaleOrig, float temporalBalance,
               float unsharpAmount, float edgeEnhance, int candidatesKept, int chromaMedianLevel, int chromaMode,
               int grain);
int rez2XProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth, int outHeight);
void rez2XClearCache(RezHandle* h);

// Deinterlacing: as the 2x calls; Init also refuses a frame smaller than 4 x 4 (the
// frame's two outer rows and columns on each side). The period comes last in Param.
RezHandle* rezDIInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period, int tolerance,
                     int width, int height, int pixelType);
int rezDIParam(RezHandle* h, int fieldOrder, int diListSize, float diSigma, float diOwnWeight,
               float diTemporalBalance, int period);
int rezDIProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth, int outHeight);
void rezDIClearCache(RezHandle* h);

// Deinterlacing followed by 2x: as the 2x calls; Init refuses a period below 2 (the 2x
// period is period / 2) and a frame smaller than 4 x 4; Param ignores such periods.
RezHandle* rezDI2XInit(RezFrameSourceFn sourceFn, RezProgressFn progressFn, void* user, int period, int tolerance,
                       int width, int height, int pixelType);
int rezDI2XParam(RezHandle* h, int period, int fieldOrder, int diListSize, float diSigma, float diOwnWeight,
                 float diTemporalBalance, float errorScale, float errorScaleOrig, float temporalBalance,
                 float unsharpAmount, float edgeEnhance, int candidatesKept, int chromaMedianLevel, int chromaMode,
                 int grain);
int rezDI2XProc(RezHandle* h, void* user, int time, unsigned char* out, int outStep, int outWidth, int outHeight);
void rezDI2XClearCache(RezHandle* h);

// The id of a live handle with an engine, else 0.
int objGetId(RezHandle* h);
// 1 when h is live, has an engine and holds id.
int objIsValid(RezHandle* h, int id);
// Releases a live handle and its engine: 1; 0 for anything else (nothing released).
int objFree(RezHandle* h);

}  // namespace rez
