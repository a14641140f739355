// Rows of the adjustment core's colour transform: a float RGB row to hue, lightness and
// saturation rows and back (with the clamp to 0..1 that ends the core), so that a tile
// can be converted while each row is still in cache from the host read, and converted
// back while it is on its way to the host. Every pixel meets the same primitives as a
// whole interleaved tile would, so the results are the same.
#pragma once

namespace zv::adjust {

// rgb (n interleaved pixels, converted in place) to the rows h, l and s.
void rgbRowToHls(float* rgb, int n, float* h, float* l, float* s);
// The rows h, l and s clamped to 0..1 (below 0, above 1, below 0 once more) and converted
// into rgb (n interleaved pixels).
void hlsRowToRgb(const float* h, const float* l, const float* s, int n, float* rgb);
// A row that no stage changes: to HLS, the clamp and back, in place.
void hlsRoundTripRow(float* rgb, int n);

}  // namespace zv::adjust
