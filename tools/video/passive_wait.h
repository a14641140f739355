/* The passive wait of a program's idle OpenMP workers, set before the runtime loads (see
 * passive_wait.c). zvvideo links the shared library zvpassivewait after the OpenMP runtime;
 * its workers then sleep unless the environment chose OMP_WAIT_POLICY or GOMP_SPINCOUNT, and
 * the programs it starts inherit the choice. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the library set OMP_WAIT_POLICY=passive (nothing was chosen), else 0. */
int zvPassiveWaitSet(void);

#ifdef __cplusplus
}
#endif
