// How much of a chroma subband's content where the photograph is smooth is noise: the share
// of its energy over the luma's quietest quarter of windows that the noise read from the
// subband explains. That is the share a chroma shrinkage may take there and no more: the
// rest is the photograph's own colour. Noise reads in two ways. Noise that was there before
// any coding is everywhere, so the subband's quietest windows still hold it (their energy
// over what a window of Gaussian noise leaves at that quantile); the photograph's own grain
// shows in its luma as well, so chroma noise counts only as far as it stands above a share
// of the luma's. A JPEG's coding empties the quiet windows instead: its dead zone takes the
// small coefficients of whole blocks, and what it keeps in the smooth parts is mostly what
// its quantiser rounded up, noise and the coding's own error; so on chroma as a decoder
// left it, quiet windows far below the median windows read as that share. Neither reading
// tells noise from a clean photograph's own fine colour where the photograph itself leaves
// quiet windows (a good JPEG, a shrunk photograph); the luma does: a photograph's colour
// detail rises with its luma's, noise does not (lumaUnexplainedShare).
#pragma once

#include "zvutils/img.h"

namespace dtcwt_detail {

// Side in coefficients of the square windows read at `level` of a subband of width x
// height: 32 samples of the plane (16 >> level coefficients, at least 4), fewer where the
// subband is under 8 windows across; 2 in a subband under 32 a side.
int noiseWindowSide(int level, int width, int height);

// Noise energy per part of a complex coefficient (|c|^2 = 2 sigma^2 for noise alone) that
// the tenth-quietest window reads, lowered where the quietest windows lie below what noise
// of that energy lets them; -1 when the subband holds fewer than 16 windows.
double quietWindowNoise(const GIMG<float>& magnitude, int side);

// Mean energy per part of `chroma` over the quarter of the windows where `luma` (the same
// subband of the luma, at least as large) has least; -1 under 16 windows.
double smoothAreaEnergy(const GIMG<float>& chroma, const GIMG<float>& luma, int side);

// The share of `chroma`'s energy over the luma's quietest quarter of windows that the
// luma's structure does not explain. A photograph's own colour detail comes with detail in
// its luma (edges, texture, shading), so its chroma energy rises with the luma's from
// window to window; noise, and the colour a coding rounded up from it, lies where it lies
// whatever the luma holds. The chroma's mean energy over the luma's quietest and next
// quietest quarters of windows, as a line in the luma's (rising, or flat), leaves this
// share standing where the luma would have none: 1 where the chroma does not rise with
// the luma, 0 where it rises in proportion to it; -1 under 16 windows.
double lumaUnexplainedShare(const GIMG<float>& chroma, const GIMG<float>& luma, int side);

// The tenth-quietest of the subband's 4 x 4 windows over its median window, as a share of
// that ratio for Gaussian noise: about 1 for noise, 0 where the quiet windows are empty;
// -1 when the subband holds fewer than 64 windows (too few to tell).
double quietOverMedian(const GIMG<float>& magnitude);

// The share (0..1) of the chroma subband's smooth-area energy that is noise, as read above
// (`asDecoded`: the chroma is as a JPEG decoder left it, so emptied quiet windows count);
// 0 without evidence, and 0 where the noise that share stands for is below half a level
// of an 8-bit result, which that result's own rounding would hide and redraw.
// `fineCoding`: the coding's steps at this level's frequencies, read from its pixels, are
// fine; its dead zone then hides no noise of a size that shows (larger noise would have
// left its coefficients kept, where the quiet windows read it), so emptied quiet windows
// are the photograph's own smooth colour and count for nothing.
// `noiseCeiling` (when not negative): the most noise energy per part the subband can hold
// where its chroma noise stays under its luma's, whatever its quiet windows read (noise
// above the luma's counts on top of it); `noiseRead`, when given, gets what they read
// (quietWindowNoise).
double chromaNoiseShare(const GIMG<float>& chroma, const GIMG<float>& luma, int level, bool asDecoded,
                        bool fineCoding = false, double noiseCeiling = -1.0, double* noiseRead = nullptr);

}  // namespace dtcwt_detail
