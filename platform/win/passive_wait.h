/* The passive wait of a program's idle OpenMP workers, set before the runtime loads (see
 * passive_wait.c), for a program that no module starts (a module's programs get it in their
 * environment, process.h). Such a program (zvvideo) links the shared library zvpassivewait
 * after the OpenMP runtime; its workers then sleep by the rule of wait_policy.h, and the
 * programs it starts inherit the choice. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the library set OMP_WAIT_POLICY=passive (nothing was chosen), else 0. */
int zvPassiveWaitSet(void);

#ifdef __cplusplus
}
#endif
