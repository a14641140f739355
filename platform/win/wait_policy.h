/* How the idle OpenMP workers of the image programs wait: they sleep (OMP_WAIT_POLICY=passive)
 * unless the environment chose a policy or a spin count. One rule for the programs a module
 * starts (process.h sets it in their environment) and for a program that sets it for itself as
 * it loads (passive_wait.h). Plain C. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* The variable and value that make the workers sleep. */
#define ZV_WAIT_POLICY_VARIABLE "OMP_WAIT_POLICY"
#define ZV_PASSIVE_WAIT_POLICY "passive"

/* 1 when the environment entry ("NAME=value") chooses how the workers wait, else 0. */
int zvChoosesWait(const char* entry);

/* 1 when an entry of the null-terminated environment does, else 0 (also for none). */
int zvWaitChosen(char* const* environment);

#ifdef __cplusplus
}
#endif
