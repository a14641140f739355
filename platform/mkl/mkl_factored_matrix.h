// A lower triangle by columns with its CHOLMOD workspace and factor, released together.
// Made only once CHOLMOD is loaded (mkl_cholmod_library.h).
#pragma once

#include <cholmod.h>

#include <algorithm>
#include <cstddef>

#include "platform/mkl/mkl_cholmod_library.h"
#include "platform/mkl/mkl_cholmod_settings.h"

namespace zvmkl {

enum class FactorOutcome { ok, noMemory, notPositive, failed };

struct FactoredMatrix {
  cholmod_common common;
  cholmod_sparse* matrix = nullptr;  // lower triangle by columns (stype -1)
  cholmod_factor* factor = nullptr;

  FactoredMatrix() {
    cholmod().cholmod_start(&common);
    // Cholesky LL' also for the simplicial factor: an LDL' factor would accept an
    // indefinite matrix, and positive definiteness is what the callers rely on.
    common.final_ll = 1;
    sendMessagesToStandardError(common);
  }
  ~FactoredMatrix() {
    cholmod().cholmod_free_factor(&factor, &common);
    cholmod().cholmod_free_sparse(&matrix, &common);
    cholmod().cholmod_finish(&common);
  }
  FactoredMatrix(const FactoredMatrix&) = delete;
  FactoredMatrix& operator=(const FactoredMatrix&) = delete;

  // Factors the values of `matrix` into `factor` (its analysis). With notPositive, `pivot`
  // is the row of `matrix` where the factorisation stopped.
  FactorOutcome factorValues(int& pivot) {
    const int ok = cholmod().factorize(matrix, factor, &common);
    if (common.status == CHOLMOD_OUT_OF_MEMORY) return FactorOutcome::noMemory;
    if (!ok || common.status == CHOLMOD_NOT_POSDEF || factor->minor < factor->n) {
      const std::size_t minor = std::min<std::size_t>(factor->minor, factor->n - 1);
      const auto* perm = static_cast<const int*>(factor->Perm);
      pivot = perm ? perm[minor] : int(minor);
      return FactorOutcome::notPositive;
    }
    return common.status < CHOLMOD_OK ? FactorOutcome::failed : FactorOutcome::ok;
  }
};

}  // namespace zvmkl
