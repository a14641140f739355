// One plane of the layer between the host and an 8-bit buffer, for the masking
// product: the layer mask or transparency out and back, and the colour planes
// into the B, G, R, A colour block. 16-bit layers are scaled by 7 bits each way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/hostapi/hostapi.h"

namespace zvshim {

// Copies plane of rect into dst (rows dstRowBytes apart, pixels pixelStep apart).
// False unless the host has three colour planes, or when advanceState fails.
bool GetLayerPlane8(int16 plane, const VRect& rect, std::uint8_t* dst, std::size_t dstRowBytes,
                    std::size_t pixelStep);
// Writes src back into plane of rect; false unless the host takes three colour
// planes, or when advanceState fails.
bool PutLayerPlane8(int16 plane, const VRect& rect, const std::uint8_t* src, std::size_t srcRowBytes,
                    std::size_t pixelStep);

// The sample conversions of 16-bit layers.
constexpr std::uint8_t layerTo8(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 7 > 255 ? 255 : v >> 7); }
constexpr std::uint16_t layerFrom8(std::uint8_t b) { return static_cast<std::uint16_t>(b << 7); }

}  // namespace zvshim
