// Room for the BLAS before the factorisations call it. OpenBLAS keeps a pool of work
// buffers (about 160 MB of address space each), maps one more whenever more threads call
// it at once than the pool holds, and when that mapping fails it tries again for ever: a
// solve under an address-space limit spun where it had to answer. So the library is loaded
// only where its start-up fits (mkl_cholmod_library.h), a factorisation starts only when
// its factor and a buffer for each of its threads fit in the space left (on fewer threads
// where not all of them fit), and a thread makes
// its first call only while a buffer still fits.
#pragma once

namespace zvmkl {

// Bytes of address space left under the process's limit (RLIMIT_AS), or a negative
// number when there is no limit.
double addressSpaceLeft();

// The most threads, up to `wanted`, whose BLAS buffers fit in the address space left beside
// `bytes` more (`wanted` without a limit); 0 when not even one thread's buffer fits.
int threadsThatFit(double bytes, int wanted);

// Makes the calling thread's first BLAS call (one small product), one thread at a time;
// false, with nothing called, when the space left would not hold a buffer. Only once the
// library is loaded.
bool blasReadyOnThisThread();

}  // namespace zvmkl
