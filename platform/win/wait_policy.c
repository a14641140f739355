/* The wait rule of the image programs' idle OpenMP workers (wait_policy.h). The two names are
 * those the OpenMP runtime reads: a policy, or GOMP_SPINCOUNT, which bounds the spin itself. */
#include "platform/win/wait_policy.h"

#include <string.h>

int zvChoosesWait(const char* entry) {
  static const char* const kChoices[] = {ZV_WAIT_POLICY_VARIABLE "=", "GOMP_SPINCOUNT="};
  for (size_t i = 0; i < sizeof kChoices / sizeof kChoices[0]; ++i)
    if (entry && strncmp(entry, kChoices[i], strlen(kChoices[i])) == 0) return 1;
  return 0;
}

int zvWaitChosen(char* const* environment) {
  for (char* const* e = environment; e && *e; ++e)
    if (zvChoosesWait(*e)) return 1;
  return 0;
}
