#include "platform/mkl/mkl_cholmod_library.h"

#include <dlfcn.h>
#include <omp.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/omp/thread_count_scope.h"
#include "platform/win/system.h"

namespace zvmkl {

namespace {

// A call's BLAS on the calling thread alone: inside a parallel region OpenBLAS takes one
// thread by itself; outside one it would take the caller's OpenMP count, mapping a buffer
// for each of those threads.
struct BlasOnThisThread : zv::ThreadCountScope {
  BlasOnThisThread() : ThreadCountScope(1) {}
};

// OpenBLAS's OpenMP build sizes its start-up by OMP_NUM_THREADS alone (neither its own
// variables nor the runtime's current setting): "1" while it loads, the variable as it was
// after. The OpenMP runtime read it long before (everything that links this layer links the
// runtime), so only the BLAS sees the change; it lasts the time of the load, under the
// loading lock.
class OneThreadAtBlasStart {
public:
  OneThreadAtBlasStart() {
    if (const char* value = std::getenv(kName)) saved_ = value;
    setenv(kName, "1", 1);
  }
  ~OneThreadAtBlasStart() {
    if (saved_)
      setenv(kName, saved_->c_str(), 1);
    else
      unsetenv(kName);
  }
  OneThreadAtBlasStart(const OneThreadAtBlasStart&) = delete;
  OneThreadAtBlasStart& operator=(const OneThreadAtBlasStart&) = delete;

private:
  static constexpr const char* kName = "OMP_NUM_THREADS";
  std::optional<std::string> saved_;
};

// What loading CHOLMOD and OpenBLAS maps (their code and data, and the buffer of the one
// thread OpenBLAS starts with: about 180 MB, most of it the buffer), with room to spare for
// what the caller does next.
constexpr double kStartBytes = 320.0 * 1048576.0;

std::mutex g_loading;
std::atomic<const CholmodLibrary*> g_loaded{nullptr};
CholmodLibrary g_library;

// The library CHOLMOD's header belongs to, by its major version (its soname).
std::string cholmodSoname() { return "libcholmod.so." + std::to_string(CHOLMOD_MAIN_VERSION); }

}  // namespace

struct CholmodLoader {
  // Every function, from the library and what it needs (the BLAS); the first missing one's
  // name otherwise.
  static bool bind(void* handle, CholmodLibrary& lib, std::string& missing) {
    bool complete = true;
    const auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
      if (!function && complete) missing = name, complete = false;
    };
#define ZVMKL_FIND(name) find(lib.name, #name);
    ZVMKL_CHOLMOD_CALLS(ZVMKL_FIND)
    ZVMKL_CHOLMOD_BLAS_CALLS(ZVMKL_FIND)
#undef ZVMKL_FIND
    return complete;
  }
};

int CholmodLibrary::factorize(cholmod_sparse* a, cholmod_factor* l, cholmod_common* c) const {
  const BlasOnThisThread one;
  return cholmod_factorize(a, l, c);
}

cholmod_dense* CholmodLibrary::solve(int system, cholmod_factor* l, cholmod_dense* b, cholmod_common* c) const {
  const BlasOnThisThread one;
  return cholmod_solve(system, l, b, c);
}

void CholmodLibrary::syrkLower(int n, int k, const double* a, int lda, double* c, int ldc) const {
  const BlasOnThisThread one;
  cblas_dsyrk(CblasColMajor, CblasLower, CblasNoTrans, n, k, 1.0, a, lda, 0.0, c, ldc);
}

void CholmodLibrary::gemm(int n, const double* a, const double* b, double* c) const {
  const BlasOnThisThread one;
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, a, n, b, n, 0.0, c, n);
}

const CholmodLibrary* cholmodLibrary(std::string* why, bool* outOfMemory) {
  if (const CholmodLibrary* lib = g_loaded.load(std::memory_order_acquire)) return lib;
  const std::lock_guard<std::mutex> lock(g_loading);
  if (const CholmodLibrary* lib = g_loaded.load(std::memory_order_acquire)) return lib;
  const auto refuse = [&](std::string reason, bool memory) -> const CholmodLibrary* {
    if (why) *why = std::move(reason);
    if (outOfMemory) *outOfMemory = memory;
    return nullptr;
  };
  if (const zvwin::AddressSpace space = zvwin::addressSpace(); space.limited && double(space.left()) < kStartBytes)
    return refuse("not enough address space left to load the BLAS (" +
                      std::to_string(std::llround(double(space.left()) / 1048576.0)) + " MB left)",
                  true);
  const std::string soname = cholmodSoname();
  void* handle = nullptr;
  {
    const OneThreadAtBlasStart oneThread;
    handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (!handle) {
    const char* error = dlerror();
    return refuse("cannot load " + soname + ": " + (error ? error : "?"), false);
  }
  std::string missing;
  if (!CholmodLoader::bind(handle, g_library, missing)) {
    dlclose(handle);
    return refuse(soname + " has no " + missing, false);
  }
  g_loaded.store(&g_library, std::memory_order_release);
  return &g_library;
}

const CholmodLibrary& cholmod() { return *g_loaded.load(std::memory_order_acquire); }

}  // namespace zvmkl
