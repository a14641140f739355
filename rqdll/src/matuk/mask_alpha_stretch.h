// The stretch of computed alpha between the cut and keep levels that the mask editing
// and the mask display share: v - cutLevel (saturated at 0) times min(8160 / (keep - cut), 255)
// over 32, rounded half to even and saturated at 255, so the levels map to about 0 and 255.
#pragma once

// In place over a width x height 8-bit plane; keepLevel > cutLevel (255 apart: identity).
void stretchAlpha(unsigned char* plane, int step, int width, int height, int keepLevel, int cutLevel);
