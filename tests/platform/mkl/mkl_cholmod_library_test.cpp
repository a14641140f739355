// CHOLMOD and the BLAS loaded by the direct solver, not with the programs: no program or
// library of the build needs them at start; the process holds no BLAS until the first
// analysis, which starts it on one thread, and the solves keep it there whatever the
// caller's thread count; an analysis under a limit that cannot hold the BLAS's start-up
// answers -2 at once (OpenBLAS's initialiser would retry its mapping for ever).
#include <dlfcn.h>
#include <elf.h>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/mkl/mkl_cholmod_library.h"
#include "platform/mkl/mkl_pardiso.h"
#include "platform/win/system.h"
#include "tests/support/child_process.h"
#include "tests/support/param_names.h"
#include "tests/support/temp_folder.h"
#include "testkit/sparse_systems.h"

namespace {

using zvtest::Upper;

// The shared objects a program or library needs at start, as the loader resolves them (ldd).
std::string neededAtStart(const std::string& file) {
  std::string out;
  if (FILE* pipe = ::popen(("ldd '" + file + "' 2>/dev/null").c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) out += line;
    ::pclose(pipe);
  }
  return out;
}

// A program or shared object, what the loader starts; not an object file of the build (the
// folders hold hundreds, which need nothing and took most of the loader's time).
bool isLoadable(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr header{};
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
  return std::equal(header.e_ident, header.e_ident + SELFMAG, ELFMAG) &&
         (header.e_type == ET_EXEC || header.e_type == ET_DYN);
}

// Every program, engine and module the build makes, and every test and benchmark: none
// starts CHOLMOD, LAPACK or the BLAS with itself. The benchmarks that time OpenCV beside us
// (built only where scripts/deps.sh --bench installed it) link OpenCV, which links the BLAS:
// they are left out. (The loader is asked eight files at a time.)
TEST(CholmodLibrary, NoProgramOrLibraryNeedsTheBlasAtStart) {
  std::vector<std::string> files;
  for (const char* folder : {ZV_OUTPUT_DIR, ZV_TESTS_DIR})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file() && isLoadable(entry.path())) files.push_back(entry.path().string());
  ASSERT_GT(files.size(), 20u);
  std::vector<std::string> needed(files.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> askers;
  for (int t = 0; t < 8; ++t)
    askers.emplace_back([&] {
      for (std::size_t i; (i = next++) < files.size();) needed[i] = neededAtStart(files[i]);
    });
  for (std::thread& t : askers) t.join();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (needed[i].find("libopencv") != std::string::npos) continue;
    for (const char* name : {"libblas", "liblapack", "libopenblas", "libcholmod"})
      EXPECT_EQ(needed[i].find(name), std::string::npos) << files[i] << " needs " << name << ":\n" << needed[i];
  }
}

// One call sequence of the phase interface (defaults: nested dissection, two refinement
// steps, double precision).
struct Solve {
  void* pt[64] = {};
  MKL_INT iparm[64] = {};
  MKL_INT maxfct = 1, mnum = 1, mtype = 2, nrhs = 1, perm = 0, msglvl = 0, dummy = 0;
  ~Solve() { phase(-1, 0, nullptr, nullptr, nullptr, &dummy, &dummy); }
  MKL_INT phase(MKL_INT which, MKL_INT n, const void* a, const MKL_INT* ia, const MKL_INT* ja, void* b, void* x) {
    MKL_INT error = 99;
    pardiso(pt, &maxfct, &mnum, &mtype, &which, &n, a, ia, ja, &perm, &nrhs, iparm, &msglvl, b, x, &error);
    return error;
  }
  MKL_INT all(const Upper& a, std::vector<double>& b, std::vector<double>& x) {
    x.assign(b.size(), 0.0);
    return phase(13, a.n, a.values.data(), a.rowStart.data(), a.columns.data(), b.data(), x.data());
  }
};

// The number of threads the loaded OpenBLAS works with; -1 when no BLAS is loaded.
int blasThreads() {
  void* const blas = dlopen("libblas.so.3", RTLD_NOW | RTLD_NOLOAD);
  if (!blas) return -1;
  auto* threads = reinterpret_cast<int (*)()>(dlsym(blas, "openblas_get_num_threads"));
  const int n = threads ? threads() : -1;
  dlclose(blas);
  return n;
}

// Solves of every road (one small system, several independent blocks, a band cut into
// parts factored in parallel) on four threads: the BLAS was not there before the first
// analysis, started on one thread, and is still on one after them.
TEST(CholmodLibrary, BlasStartsWithTheFirstAnalysisOnOneThread) {
  EXPECT_EQ(blasThreads(), -1) << "no BLAS before the first analysis";
  const int previous = omp_get_max_threads();
  omp_set_num_threads(4);
  const Upper small = zvtest::gridLaplacian(40, 40, 2, 0.01);
  const Upper blocks = zvtest::regionLaplacian(300, 200, 2, 0.01, [](int x, int) { return x % 60 < 50; });
  const Upper band = zvtest::gridLaplacian(48, 1500, 2, 0.01);
  for (const Upper* a : {&small, &blocks, &band}) {
    std::vector<double> b = zvtest::randomVector(a->n, 3), x;
    Solve s;
    EXPECT_EQ(s.all(*a, b, x), 0) << zvMklPardisoMessage();
    EXPECT_EQ(blasThreads(), 1);
  }
  omp_set_num_threads(previous);
}

// Under a limit that leaves 100 MB beside what the process maps (OpenBLAS's start-up takes
// about 180 MB), the first analysis answers -2 at once, saying why; with 1 GB it solves.
// The test runs itself again in a child that sets its own limit before the first analysis,
// bounded by processor time.
struct StartRoomCase {
  const char* name;
  int roomMb;
  MKL_INT expected;
};

class CholmodLibraryStart : public ::testing::TestWithParam<StartRoomCase> {};

TEST_P(CholmodLibraryStart, NoRoomIsMinusTwoNeverASpin) {
  const StartRoomCase& c = GetParam();
  if (!std::getenv("ZV_TEST_LIMITED_CHILD")) {
    zvtest::TempFolder folder;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    zvtest::ChildSetting setting;
    setting.extraEnv = {"ZV_TEST_LIMITED_CHILD=1"};
    const zvtest::ProgramAnswer child = zvtest::runChild(
        {std::filesystem::read_symlink("/proc/self/exe").string(), filter}, folder.path, 20000, setting);
    EXPECT_EQ(child.exitCode, 0) << "-2: killed past its processor time (a spin)\n" << child.out << child.err;
    return;
  }
  const Upper a = zvtest::gridLaplacian(64, 64, 2, 0.01);
  std::vector<double> b = zvtest::randomVector(a.n, 9), x;
  const std::uint64_t mapped = zvwin::addressSpace().mapped;
  ASSERT_GT(mapped, 0u);
  const rlim_t bytes = rlim_t(mapped) + rlim_t(c.roomMb) * 1048576;
  const rlimit limit{bytes, bytes};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  Solve s;
  const MKL_INT error = s.all(a, b, x);
  EXPECT_EQ(error, c.expected) << zvMklPardisoMessage();
  if (c.expected == -2) {
    EXPECT_NE(std::string(zvMklPardisoMessage()).find("not enough address space left to load the BLAS"),
              std::string::npos)
        << zvMklPardisoMessage();
    EXPECT_EQ(blasThreads(), -1) << "nothing loaded";
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, CholmodLibraryStart,
                         ::testing::Values(StartRoomCase{"noRoomForTheStart", 100, -2},
                                           StartRoomCase{"room", 1024, 0}),
                         zvtest::ParamName());

}  // namespace
