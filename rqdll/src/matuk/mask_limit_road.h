// A choice of the matting exports made on the memory budget (the size the whole image is
// solved at, the pyramid level, the refinement tiles), said on standard error and in the
// trace when the process's address-space limit made it otherwise than the machine's memory
// alone would: the alpha then differs from the one computed without the limit (a 12-megapixel
// band under 1.6 to 2 GB on 82 % of its open pixels, by up to 145 levels), and nothing said so.
#pragma once

#include <cstdio>
#include <string>

#include "zvutils/memory_budget.h"
#include "zvutils/trace.h"

namespace zvmask {

// choose(budget) makes the choice, describe(choice) names it ("half size", "level 2").
template <class Choose, class Describe>
auto chooseOnTheBudget(const char* what, Choose&& choose, Describe&& describe) {
  const auto chosen = choose(memBudget());
  const std::string name = describe(chosen);
  const std::string without = describe(choose(memBudgetWithoutAddressLimit()));
  if (name != without) {
    const std::string text = std::string(what) + ": " + name + " instead of " + without +
                             ", the address-space limit leaving less memory than the machine has";
    std::fprintf(stderr, "zvimatuk20: %s\n", text.c_str());
    dllTraceText("memory limit", text.c_str());
  }
  return chosen;
}

}  // namespace zvmask
