// Colour family of the primitive layer: HLS, colour twist, 8-bit YCbCr.
#pragma once

#include "platform/ipp/ipp_colortwist.h"
#include "platform/ipp/ipp_hls.h"
#include "platform/ipp/ipp_ycbcr.h"
