// Free memory of the machine, and the processing budget derived from it: the smallest of
// total physical memory, available commit space and available address space, in units
// of 1300 bytes, capped at 3,500,000 (callers compare it with pixel counts); and the
// OpenMP threads whose stacks the address space left holds.
// The figures come from a replaceable query so that tests can inject them.
#pragma once

#include <cstdint>

struct MemoryFigures {
  std::uint64_t totalPhys;      // physical memory
  std::uint64_t availPhys;      // physical memory available now
  std::uint64_t availPageFile;  // commit space available now
  std::uint64_t availVirtual;   // address space left to the process
};

// Answers true and fills the figures, or false when they cannot be had.
using MemoryQueryFn = bool (*)(MemoryFigures*);

// The system's figures: /proc/meminfo (MemTotal, MemAvailable; commit space as
// CommitLimit - Committed_AS under strict overcommit, else MemAvailable + SwapFree) and the
// address space the process has left: its limit (the user space without one) less what it
// maps now (zvwin::addressSpace).
bool systemMemoryQuery(MemoryFigures* out);
// Installs a query (null: the system's); returns the previous one.
MemoryQueryFn setMemoryQuery(MemoryQueryFn query);

inline constexpr int kMemBudgetCap = 3500000;
inline constexpr std::uint64_t kMemBudgetUnit = 1300;

// Available physical memory and address space in bytes; non-zero on success.
int memStatus(double* availPhys, double* availVirtual);
// The budget, or 0 when the query fails.
int memBudget();
// The budget the machine's memory alone gives, the process's address-space limit left
// out: what a choice made on memBudget would be without the limit.
int memBudgetWithoutAddressLimit();

// Under an address-space limit the C library keeps at most threadHeapsUnderLimit(limit)
// heaps for all the threads (each reserves 64 MB and keeps it): threads share them, where
// each had its own. Every engine library asks for it as it loads; nothing changes without
// a limit.
int threadHeapsUnderLimit(std::uint64_t limitBytes);
void holdThreadHeapsUnderLimit();
// The address space one more thread takes: its stack (OMP_STACKSIZE or GOMP_STACKSIZE, else
// the threads' default), guard and bookkeeping, and the heap the C library reserves for it
// unless the heaps are held.
double workerAddressBytes();
// The threads a call may run on, the calling one among them: `wanted`, or under an
// address-space limit as many as leave `reserveBytes` free beside what their OpenMP workers
// take (workerAddressBytes), at least 1. The runtime ends the process when it cannot start
// a thread.
int threadsWhoseStacksFit(int wanted, double reserveBytes);
