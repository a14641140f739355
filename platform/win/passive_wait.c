/* Idle OpenMP workers of a program sleep unless its caller chose how they wait, set as the
 * program loads: the OpenMP runtime reads OMP_WAIT_POLICY and GOMP_SPINCOUNT once, in its own
 * initialiser, before main and before the program's own initialisers. This library's
 * initialiser runs before the runtime's when the program names the runtime before it among the
 * libraries it needs (unrelated libraries are initialised last named first), and after the C
 * library's, which sets the environment up (a program's pre-initialisers run before that and
 * their changes to it are lost). The process stays as it was started: its name, arguments and
 * loader, where running the program again in place would not keep them. */
#include <stdlib.h>

#include "platform/win/passive_wait.h"
#include "platform/win/wait_policy.h"

extern char** environ;

static int gWaitSet = 0;

__attribute__((constructor)) static void sleepingWorkers(void) {
  if (zvWaitChosen(environ)) return;
  gWaitSet = setenv(ZV_WAIT_POLICY_VARIABLE, ZV_PASSIVE_WAIT_POLICY, 1) == 0;
}

int zvPassiveWaitSet(void) { return gWaitSet; }
