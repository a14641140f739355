// A large connected matrix factored across the threads: its graph is cut by level sets of
// a breadth-first search (narrow strips across a matting band) into parts that share no
// entry. Each part is factored on its own together with the separators beside it, ordered
// last, so that the factor's last block gives the part's share of the separators' Schur
// complement; the separators' system is then assembled and factored once. A solve runs the
// parts' substitutions in parallel around the separators' solve.
#pragma once

#include <cholmod.h>

#include <memory>
#include <string>
#include <vector>

namespace zvmkl {

enum class DissectionStatus { ok, notCut, noMemory, ordering, notPositive };

class Dissection {
public:
  Dissection();
  ~Dissection();
  Dissection(const Dissection&) = delete;
  Dissection& operator=(const Dissection&) = delete;

  // Whether a matrix of `rows` rows is worth cutting.
  static bool pays(int rows);

  // Cuts the pattern of `whole` (lower triangle by columns, stype -1, each column sorted
  // and starting with its diagonal) and analyses every part. notCut when the graph gives no
  // useful cut (then nothing is kept and the caller factors the whole matrix).
  DissectionStatus analyse(const cholmod_sparse& whole, std::string& why);
  // Factors the values of `whole` (the pattern analysed). `pivot` is a row of `whole`
  // where the matrix was found not positive definite.
  DissectionStatus factorise(const cholmod_sparse& whole, std::string& why, int& pivot);
  // x = A^-1 b over the last factorisation; false when memory ran out.
  bool solve(const double* b, double* x);

  int partCount() const;
  double factorEntries() const;

  struct Part;        // one part with the separators beside it
  struct Separators;  // the separators' system

private:
  std::vector<std::unique_ptr<Part>> parts_;
  std::unique_ptr<Separators> separators_;
};

}  // namespace zvmkl
