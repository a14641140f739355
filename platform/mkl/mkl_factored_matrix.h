// A lower triangle by columns with its CHOLMOD workspace and factor, released together.
#pragma once

#include <cholmod.h>

namespace zvmkl {

struct FactoredMatrix {
  cholmod_common common;
  cholmod_sparse* matrix = nullptr;  // lower triangle by columns (stype -1)
  cholmod_factor* factor = nullptr;

  FactoredMatrix() {
    cholmod_start(&common);
    // Cholesky LL' also for the simplicial factor: an LDL' factor would accept an
    // indefinite matrix, and positive definiteness is what the callers rely on.
    common.final_ll = 1;
  }
  ~FactoredMatrix() {
    cholmod_free_factor(&factor, &common);
    cholmod_free_sparse(&matrix, &common);
    cholmod_finish(&common);
  }
  FactoredMatrix(const FactoredMatrix&) = delete;
  FactoredMatrix& operator=(const FactoredMatrix&) = delete;
};

}  // namespace zvmkl
