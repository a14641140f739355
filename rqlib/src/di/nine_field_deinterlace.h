// Nine-field deinterlacing of one 8-bit YCbCr field: the lines missing between the centre
// field's rows start as its vertical half-row interpolation and, 28 columns and 18 rows in
// from the edges, become a blend of the best candidates from pairs of fields before and
// after it along one global motion (vertical velocities in quarter and half rows, each
// read from the fields on which it falls on whole rows); the centre field's own rows may
// be refined the same way. Luma ranks the candidates, all three planes blend.
#pragma once

#include <utility>
#include <vector>

#include "imgbuf/img_buf_p3.h"

// What a call did, for tests: the velocities its global search evaluated (in order), the
// velocity it kept, and how many candidates each stage inserted. stripeRows, when above 0,
// is the height of the stripes of the region the call works on one after another in place
// of its own (every height gives the same outputs).
struct NineFieldProbe {
  int stripeRows = 0;
  std::vector<std::pair<int, int>> evaluated;
  int dx = 0, dy = 0;
  int missingCandidates = 0, currentCandidates = 0;
};

// f0: the centre field; fm1..fm4 the four fields before it, fp1..fp4 the four after it
// (opposite-parity fields, at odd distances, row-aligned with the missing lines: their
// row y lies between rows y and y + 1 of f0). All of f0's size.
// current: f0's rows, blended with candidates when currentSigma >= 0.51 (single
// precision); missing: missing line y between rows y and y + 1 of f0, made f0's size. Both
// sigmas below 0.51 (double precision): missing is the spatial estimate, current a copy of
// f0. Own weights are fractions of 255 (floored at 1e-5); listSize candidates per sample
// (1..8); showWeights puts half the missing-line weight sum into Cr of both outputs inside
// the refined region. Outside that region missing keeps the spatial estimate (its three
// outermost rows and columns the line average of f0) and current keeps f0.
// Returns 1; 0 when the field is narrower than 58 or lower than 38, listSize is out of
// range or a field's size differs from f0's: both outputs are then copies of f0.
// Allocations: MemoryException, with everything this call allocated released.
int sr_DI9YFieldYCbCr(const ImgBufP3<unsigned char>& f0, const ImgBufP3<unsigned char>& fm1,
                      const ImgBufP3<unsigned char>& fm2, const ImgBufP3<unsigned char>& fm3,
                      const ImgBufP3<unsigned char>& fm4, const ImgBufP3<unsigned char>& fp1,
                      const ImgBufP3<unsigned char>& fp2, const ImgBufP3<unsigned char>& fp3,
                      const ImgBufP3<unsigned char>& fp4, ImgBufP3<unsigned char>& current,
                      ImgBufP3<unsigned char>& missing, int showWeights, float currentSigma, float missingSigma,
                      float currentOwnWeight, float missingOwnWeight, int listSize, NineFieldProbe* probe = nullptr);
