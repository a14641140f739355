// Settings shared by a video engine and the frames it builds: the caller's two callbacks
// and the 2x and deinterlacing settings records with their defaults, plus the rules
// that say which stored settings a new value changes (and so which cached frames go stale).
#pragma once

#include <cstdint>

#include "rqlib/src/frames/rez_callbacks.h"


struct Rez2XParams {
  float errorScale = 4.0f;       // candidate error scale of the three interpolated phases (at least 0.5)
  float errorScaleOrig = 0.0f;   // the same for the phase on the source samples
  float temporalBalance = 0.65f; // spatial against temporal candidates
  float unsharpAmount = 1.1f;    // pre-sharpening of the source blocks
  float edgeEnhance = 1.1f;      // edge-enhancing sharpening of the result, above 1.05
  int32_t candidatesKept = 3;    // spatial and temporal candidates kept per pixel
  int32_t chromaMedianLevel = 1; // copied into every source frame
  int32_t chromaMode = 0;        // how the output chroma is made: 0, 1 or 2
  int32_t grain = 0;             // standard deviation of the output grain
};

struct RezDIParams {
  int32_t fieldOrder = 1;          // non-zero: the field of odd rows is the earlier one
  int32_t diListSize = 2;          // list size of the deinterlace core
  float diSigma = 4.0f;            // sigma of the deinterlace core
  float diOwnWeight = 0.03f;       // own weight of the deinterlace core
  float diTemporalBalance = 0.65f; // directional against temporal candidates
};

// Settings a 2x engine can use: the five floats finite and within -100..100 (the program
// keeps them within a few units; larger ones turn the frames black), grain 0..255.
bool rez2XParamsUsable(const Rez2XParams& p);
// The deinterlacing record's three floats likewise within -100..100.
bool rezDIParamsUsable(const RezDIParams& p);

// One bit per field, in record order.
enum Rez2XField : unsigned {
  REZ2X_ERROR_SCALE = 1u << 0,
  REZ2X_ERROR_SCALE_ORIG = 1u << 1,
  REZ2X_TEMPORAL_BALANCE = 1u << 2,
  REZ2X_UNSHARP_AMOUNT = 1u << 3,
  REZ2X_EDGE_ENHANCE = 1u << 4,
  REZ2X_CANDIDATES_KEPT = 1u << 5,
  REZ2X_CHROMA_MEDIAN_LEVEL = 1u << 6,
  REZ2X_CHROMA_MODE = 1u << 7,
  REZ2X_GRAIN = 1u << 8,
};
enum RezDIField : unsigned {
  REZDI_FIELD_ORDER = 1u << 0,
  REZDI_LIST_SIZE = 1u << 1,
  REZDI_SIGMA = 1u << 2,
  REZDI_OWN_WEIGHT = 1u << 3,
  REZDI_TEMPORAL_BALANCE = 1u << 4,
};

// True when a float setting counts as changed: the absolute difference, taken in single
// precision and widened to double, lies above the threshold. A difference that is not a
// number (a NaN on either side) counts as changed.
bool rezFloatChanged(float stored, float incoming, double threshold);

// The fields of incoming that count as changed against stored (Rez2XField / RezDIField bits).
unsigned rez2XChangedFields(const Rez2XParams& stored, const Rez2XParams& incoming);
unsigned rezDIChangedFields(const RezDIParams& stored, const RezDIParams& incoming);
