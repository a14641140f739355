// Aligned image and vector buffers of the primitive layer.
// Image rows are padded to a multiple of 32 bytes and start 64-byte aligned; the row
// pitch is written back even when the allocation fails, because callers that fall
// back to their own heap buffer size it from that pitch.
#pragma once

#include "platform/ipp/ippdefs.h"

Ipp8u*  ippiMalloc_8u_C1(int widthPixels, int heightPixels, int* pStepBytes);
Ipp8u*  ippiMalloc_8u_C3(int widthPixels, int heightPixels, int* pStepBytes);
Ipp8u*  ippiMalloc_8u_C4(int widthPixels, int heightPixels, int* pStepBytes);
Ipp16u* ippiMalloc_16u_C1(int widthPixels, int heightPixels, int* pStepBytes);
Ipp16u* ippiMalloc_16u_C3(int widthPixels, int heightPixels, int* pStepBytes);
Ipp16u* ippiMalloc_16u_C4(int widthPixels, int heightPixels, int* pStepBytes);
Ipp16s* ippiMalloc_16s_C1(int widthPixels, int heightPixels, int* pStepBytes);
Ipp16s* ippiMalloc_16s_C3(int widthPixels, int heightPixels, int* pStepBytes);
Ipp16s* ippiMalloc_16s_C4(int widthPixels, int heightPixels, int* pStepBytes);
Ipp32s* ippiMalloc_32s_C1(int widthPixels, int heightPixels, int* pStepBytes);
Ipp32f* ippiMalloc_32f_C1(int widthPixels, int heightPixels, int* pStepBytes);
Ipp32f* ippiMalloc_32f_C3(int widthPixels, int heightPixels, int* pStepBytes);
Ipp32f* ippiMalloc_32f_C4(int widthPixels, int heightPixels, int* pStepBytes);
// Frees a block of any ippiMalloc_*; null is ignored.
void ippiFree(void* ptr);

// 1-D buffers of len elements, 64-byte aligned; null when len <= 0 or on failure.
Ipp8u*   ippsMalloc_8u(int len);
Ipp16u*  ippsMalloc_16u(int len);
Ipp16s*  ippsMalloc_16s(int len);
Ipp32s*  ippsMalloc_32s(int len);
Ipp32f*  ippsMalloc_32f(int len);
Ipp64f*  ippsMalloc_64f(int len);
Ipp32fc* ippsMalloc_32fc(int len);
// Frees a block of any ippsMalloc_*; null is ignored.
void ippsFree(void* ptr);

// Test hook: the next `count` calls of ippiMalloc_* / ippsMalloc_* fail as if memory
// were exhausted (ippiMalloc_* still report the pitch). 0 cancels. Thread-safe.
void zvIppFailAllocations(int count);
