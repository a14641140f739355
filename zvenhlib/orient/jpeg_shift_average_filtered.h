// Single-threaded shift-averaged JPEG re-compression followed by an optional oriented
// post-filter of each colour channel at three scales.
#pragma once

// The first nine arguments are those of jpegShiftAverage (same pixel layout, 16-bit
// mapping, colour code and result for arguments that describe no image); quality is
// taken from its low byte and limited to 1..100.
// The offsets run one after another in the calling thread with one shifted image and
// one stream buffer. Offsets whose round trip fails are left out of the average; when
// none succeeds the image is unchanged. Returns the number of offsets averaged (0 for a
// step below 1).
// The post-filter runs when a boost is above 1 or a threshold (as given) above 0.05: each channel,
// in 16 bits, gets orientedShrink at scales (4, 4), (2, 2), (1, 1) with threshold
// thresholds[k] (x 128 for 16-bit images), a = 3, upper = boosts[k], lower = 0.1,
// 4 orientations; a scale whose threshold is not above 0 is skipped.
// Throws ERR_REJPEG (401) when the stream buffer cannot be had and MemoryException when
// an image cannot; the image is then unchanged.
int jpegShiftAverageFiltered(bool is16bit, void* pixels, int pixelStep, int rowStride, int width, int height,
                             int quality, int colourCode, int shiftStep, const float thresholds[3],
                             const float boosts[3]);
