// Resolution pyramid of the masking engine: up to three halvings of the three colour planes
// (3x3 Gaussian inside an unsmoothed one-pixel frame, then every second pixel), of the
// known-pixel mask and of the mask (plain decimation, so a tri-map stays a tri-map). The
// alpha solved on the top level comes back down one level at a time by the guided 2x
// up-sampling, steered by the finer level's colour planes.
#pragma once

#include "zvutils/img.h"

class MaskPyr {
public:
  static constexpr int kMaxLevels = 3;

  // Levels above level 0 in the current build (0..3); -1 before the first build.
  int levels = -1;
  // Level 0 holds the caller's images (borrowed: never released, written only by expand(1)
  // into the mask); levels 1..3 are guarded images owned by the pyramid. A level above
  // `levels` holds no image.
  IMG<unsigned char, 1>* planes[3][kMaxLevels + 1] = {};  // colour plane p of level l
  IMG<unsigned char, 1>* known[kMaxLevels + 1] = {};      // 255 fixed, 0 to compute
  IMG<unsigned char, 1>* mask[kMaxLevels + 1] = {};       // tri-map going down, alpha coming up

  MaskPyr() = default;
  // Never throws: a damaged guard row of an owned image is recorded (zv::takeEngineError).
  ~MaskPyr();
  MaskPyr(const MaskPyr&) = delete;
  MaskPyr& operator=(const MaskPyr&) = delete;

  // Builds `count` levels above the given level-0 images (ROIs covering whole images): level
  // l + 1 is ceil(W / 2) x ceil(H / 2) of level l's mask ROI, an odd last column or row
  // copied from the one before. 0 built; 1 with the pyramid unchanged when count is outside
  // 0..3, an image is missing, the five images differ in ROI size, or a level would be made
  // from one narrower or lower than 2 pixels. Throws 102/112/113 when an image cannot be
  // had (the images made so far are the pyramid's), 103 for a damaged guard row of a work
  // image or of an image of the previous build.
  int build(IMG<unsigned char, 1>* const colourPlanes[3], IMG<unsigned char, 1>* knownMask,
            IMG<unsigned char, 1>* maskImage, int count);

  // Up-samples the mask of level m = min(levels, level) into the mask of level m - 1 in
  // place (sigma 9, guided by level m - 1's colour planes). Nothing for level <= 0, an
  // empty pyramid or a level whose images are missing.
  void expand(int level);

private:
  // Forgets level 0 and deletes levels 1..3 level by level (planes 0, 1, 2, known, mask);
  // returns the first guard-row failure (every image is released all the same).
  int releaseLevels() noexcept;
};
