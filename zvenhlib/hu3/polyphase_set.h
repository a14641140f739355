// PolyphaseSet: the fx x fy polyphase components of channel images. Phase (px, py) of an
// image holds every fx-th sample of every fy-th row from (px, py); filtering the phases
// separately and interleaving them again, or averaging them into one decimated image
// for a noise estimate, are the two uses.
#pragma once

#include <memory>
#include <vector>

#include "zvutils/img.h"

class PolyphaseSet {
public:
  int fx = 0;        // horizontal phase factor ("phasesX")
  int fy = 0;        // vertical phase factor ("phasesY")
  int channels = 0;  // channel images per phase ("planes")
  // fx * fy * channels phase images of ceil(W / fx) x ceil(H / fy); phase (px, py) of
  // channel c at index c + channels * (px + fx * py).
  std::vector<std::unique_ptr<GIMG<float>>> phases;

  static constexpr int kChannelMismatch = 4;
  static constexpr int kUnsupportedFactor = 7;

  PolyphaseSet() = default;
  // Empty phase images for width x height channel images.
  PolyphaseSet(int channelCount, int width, int height, int phasesX, int phasesY) {
    allocate(channelCount, width, height, phasesX, phasesY);
  }
  // The phases of the given images (all of images[0]'s size).
  PolyphaseSet(int channelCount, GIMG<float>* const images[], int phasesX, int phasesY) {
    split(channelCount, images, phasesX, phasesY);
  }

  // Fills the phases of each image's full area: phase(px, py)(x, y) = image(px + fx x,
  // py + fy y); samples whose source lies beyond the image repeat its last column or row.
  // Throws 102 when a phase image and 108 when the resampling buffer cannot be had.
  void split(int channelCount, GIMG<float>* const images[], int phasesX, int phasesY);
  void allocate(int channelCount, int width, int height, int phasesX, int phasesY);
  // Interleaves the phases back into full images: 0; kChannelMismatch for another channel
  // count; kUnsupportedFactor when fx is not 2, 3 or 4.
  int merge(int channelCount, GIMG<float>* const images[]) const;
  // images[c] (of the phase size) = mean of the fx * fy phases of channel c: 0 or
  // kChannelMismatch.
  int average(int channelCount, GIMG<float>* const images[]) const;
  void release() { phases.clear(); }
  // Inverse of the index rule; returns px.
  int decompose(int index, int& px, int& py, int& channel) const;

  // The same operations under their earlier names.
  int recompose(int channelCount, GIMG<float>* const images[]) const { return merge(channelCount, images); }
  int decodeIndex(int index, int& px, int& py, int& channel) const { return decompose(index, px, py, channel); }

  GIMG<float>* phase(int px, int py, int channel) const {
    return phases[std::size_t(channel + channels * (px + fx * py))].get();
  }
};

using PhaseSet = PolyphaseSet;
