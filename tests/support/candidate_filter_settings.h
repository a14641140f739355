// The candidate filter's settings the tests start from: sigma 12, no sharpening, own
// weight 0.2, chroma share 0.5, keep (2, 4), balance 0.5, ranking widths 1.2.
#pragma once

#include "tempfilt/candidate_filter.h"

namespace zvtest {

inline CandidateFilterSettings candidateFilterDefaults() {
  CandidateFilterSettings s;
  s.sigma = 12.0f;
  s.amount = 1.0f;
  s.ownWeight = 0.2f;
  s.chroma = 0.5f;
  s.keep[0] = 2;
  s.keep[1] = 4;
  s.balance = 0.5f;
  s.errSigma[0] = s.errSigma[1] = 1.2f;
  return s;
}

}  // namespace zvtest
