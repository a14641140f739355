// Edge smoothing for clarity, on one tile of three float RGB planes (0..1). The planes go
// to luma and two chroma planes, neighbours are linked by the colour difference of a guide
// (a one-pixel Gaussian of the tile as it came, so grain does not count as edges), and each
// cleaning pass smooths all three planes along those links with the edge-aware recursive
// filter: surfaces lose grain and clutter weaker than the threshold over about the radius,
// edges of the guide stop it, and gradients stay gradients. The guide stays the same for
// every pass: a guide taken from the pass before would turn weak texture into edges of its
// own and the picture into flat patches, which is what more passes must not do. Then every
// plane is averaged along the edge directions of the luma, as far as the passes and the
// accent ask, so outlines, stairs of aliased edges included, come out smooth and
// anti-aliased (chroma follows the luma); the edge sharpness steepens or softens the luma's
// edges without halos, and the original fine texture of the luma is put back by its share
// and boost; back to RGB. Settings that ask for nothing leave the tile untouched.
#pragma once

#include <functional>

#include "zvenhlib/glemo/smoothing_settings.h"
#include "zvutils/img.h"

namespace zv::glemo {

// Texture shaping: t keeps its sign, |t| relative to the reference 0.05 is raised to
// exponent (t = +-0.05 stays as it is); non-finite exponents are taken as 1.
float shapeTexture(float t, float exponent);

// Smooths the three planes of a tile in place (all the same size). `step` is called after
// each of the tileSteps(s) steps; when it answers false the tile is left part-way and
// false is returned. Throws the engine codes of the image containers (102).
bool smoothTile(GIMG<float>* const planes[3], const SmoothingSettings& s,
                const std::function<bool()>& step = {});

}  // namespace zv::glemo
