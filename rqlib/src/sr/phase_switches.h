// What a phase's balance f between spatial (towards 0) and temporal (towards 1) candidates
// makes of the 2x cores' candidates: spatial ones when f < 0.95, temporal ones when
// f > 0.05 (both in double precision); the spatial error weight trunc(128 f) when f > 0.5,
// else 64, the temporal one trunc(128 (1 - f)) when f <= 0.5, else 64 (single precision),
// each kept to the low bits of the samples' width (8 or 16).
#pragma once

struct PhaseSwitches {
  bool spatial;
  bool temporal;
  int spatialWeight;
  int temporalWeight;
};

// The low `bits` bits of trunc(v), read back as unsigned for 8 bits and signed for 16
// (values beyond the 64-bit range and NaN give 0).
int lowBitsOfTrunc(float v, int bits);

PhaseSwitches phaseSwitches(float balance, int bits);
