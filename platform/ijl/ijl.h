// In-memory JPEG coding of interleaved 8-bit pixel buffers, over libjpeg-turbo.
//
// A caller fills one JPEG_CORE_PROPERTIES record per direction:
//   ijlInit(&p);  set the DIB fields (pixels) and JPG fields (stream);
//   ijlWrite(&p, IJL_JBUFF_WRITEWHOLEIMAGE)  -> stream in JPGBytes, its length in JPGSizeBytes
//   ijlRead(&p, IJL_JBUFF_READPARAMS)        -> JPGWidth, JPGHeight, JPGChannels, JPGColor, JPGSubsampling
//   ijlRead(&p, IJL_JBUFF_READWHOLEIMAGE)    -> pixels in DIBBytes
//   ijlFree(&p);
// Every call returns IJL_OK (0) or a negative IJLERR; nothing exits or throws, and a
// corrupt, truncated or oversized stream is reported as an error. Records are
// independent: several threads may code at once, each with its own record.
#pragma once

#include <cstddef>
#include <cstdint>

enum IJLERR {
  IJL_OK                   = 0,
  IJL_ERR_BAD_ARGUMENT     = -1,   // null record or pointer, bad size, channel count or quality
  IJL_ERR_NOT_INITIALIZED  = -2,   // record not prepared by ijlInit (or already freed)
  IJL_ERR_BAD_IOTYPE       = -3,   // unknown or unsupported IJLIOTYPE
  IJL_ERR_UNSUPPORTED      = -4,   // colour or subsampling code not supported
  IJL_ERR_BUFFER_TOO_SMALL = -5,   // the stream does not fit JPGSizeBytes
  IJL_ERR_CORRUPT_STREAM   = -6,   // not a JPEG, truncated or damaged data
  IJL_ERR_SIZE_MISMATCH    = -7,   // DIB size differs from the stream's size on reading
  IJL_ERR_MEMORY           = -8,   // out of memory
};

enum IJLIOTYPE {
  IJL_JBUFF_READPARAMS      = 1,
  IJL_JBUFF_READWHOLEIMAGE  = 3,
  IJL_JBUFF_WRITEWHOLEIMAGE = 9,
};

// Colour codes of DIBColor and JPGColor.
enum IJL_COLOR {
  IJL_RGB   = 1,   // R, G, B samples (as a JPG colour: components coded as R, G, B)
  IJL_YCBCR = 3,   // JPG colour: components coded as Y, Cb, Cr
};

// Chroma subsampling of JPGSubsampling (YCbCr streams only).
enum IJL_JPGSUBSAMPLING {
  IJL_NONE = 0,   // 4:4:4
  IJL_411  = 1,   // chroma halved both ways (written as 4:2:0, two by two)
  IJL_422  = 2,   // chroma halved horizontally
};

struct JPEG_CORE_PROPERTIES {
  // pixel side
  uint8_t*    DIBBytes;        // first pixel of the top row
  int         DIBWidth;        // pixels
  int         DIBHeight;       // rows
  int         DIBPadBytes;     // bytes after each row's DIBWidth * DIBChannels samples
  int         DIBChannels;     // 3
  int         DIBColor;        // IJL_RGB
  // stream side
  const char* JPGFile;         // not supported: must be null (memory streams only)
  uint8_t*    JPGBytes;        // stream buffer
  int64_t     JPGSizeBytes;    // buffer capacity (>= 1); after writing, the stream length
  int         JPGWidth;
  int         JPGHeight;
  int         JPGChannels;     // 3
  int         JPGColor;        // IJL_YCBCR or IJL_RGB
  int         JPGSubsampling;  // IJL_NONE, IJL_422 or IJL_411
  int         jquality;        // 1..100 (standard quality scaling)
  // private to the library
  uint32_t    initMagic;
};

[[nodiscard]] IJLERR ijlInit(JPEG_CORE_PROPERTIES* jcprops);
[[nodiscard]] IJLERR ijlFree(JPEG_CORE_PROPERTIES* jcprops);
[[nodiscard]] IJLERR ijlRead(JPEG_CORE_PROPERTIES* jcprops, IJLIOTYPE iotype);
[[nodiscard]] IJLERR ijlWrite(JPEG_CORE_PROPERTIES* jcprops, IJLIOTYPE iotype);
