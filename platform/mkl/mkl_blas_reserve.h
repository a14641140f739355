// Room for the BLAS before the factorisations call it. OpenBLAS maps a work buffer (about
// 160 MB of address space) the first time each thread calls it, and when that mapping
// fails it tries again for ever: a solve under an address-space limit spun where it had
// to answer. So each thread's buffer is mapped before its first factorisation, only while
// the space left holds it, and a factorisation starts only when its factor and the
// buffers still to map fit in what is left.
#pragma once

namespace zvmkl {

// Bytes of address space left under the process's limit (RLIMIT_AS), or a negative
// number when there is no limit.
double addressSpaceLeft();

// Whether `bytes` more and the BLAS buffers of `threads` threads that have none yet fit in
// the address space left (always true without a limit).
bool factorFits(double bytes, int threads);

// Maps the calling thread's BLAS buffer if it has none yet; false, with nothing called,
// when the space left would not hold it.
bool blasReadyOnThisThread();

}  // namespace zvmkl
