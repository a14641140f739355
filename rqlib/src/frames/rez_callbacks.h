// The two callbacks a caller hands a video engine: its source frames and its progress
// poll (plain C).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Fills buffer (width x height four-channel pixels, rowStep bytes apart) with the
// picture for time and sets *format to 1 (8-bit) or 2 (16-bit); 0 on success.
typedef int (*RezFrameSourceFn)(void* user, int time, unsigned char* buffer, int rowStep, int width, int height,
                                int* format);
// Polled once per tile; a non-zero answer stops the frame being computed.
typedef int (*RezProgressFn)(void* user);

#ifdef __cplusplus
}  // extern "C"
#endif
