/* Plain-C JPEG coding over libjpeg. These functions keep libjpeg's setjmp/longjmp error
   handling inside C frames: every failure comes back as a negative IJLERR value. */
#ifndef ZV_IJL_CODEC_H
#define ZV_IJL_CODEC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* jpegColour: 0 YCbCr, 1 RGB. subsampling: 0 none, 1 two by one, 2 two by two. */
int zvJpegEncodeRgb(const unsigned char* pixels, int width, int height, int64_t rowBytes, int jpegColour,
                    int subsampling, int quality, unsigned char* out, int64_t capacity, int64_t* written);

/* Header of a stream: size, component count, colour (0 YCbCr or grey, 1 RGB) and the
   subsampling of the first component (0 none, 1 two by one, 2 two by two, -1 other). */
int zvJpegReadHeader(const unsigned char* in, int64_t size, int* width, int* height, int* components,
                     int* jpegColour, int* subsampling);

/* Decodes into interleaved RGB of exactly width x height. jpegColour: -1 as the stream
   says, 0 YCbCr, 1 RGB (overrides the stream's own colour for three-component streams). */
int zvJpegDecodeRgb(const unsigned char* in, int64_t size, int jpegColour, unsigned char* pixels, int width,
                    int height, int64_t rowBytes);

#ifdef __cplusplus
}
#endif

#endif
