// A large connected matrix factored across the threads: its graph is cut by level sets of
// a breadth-first search (narrow strips across a matting band) into parts that share no
// entry. Each part is factored on its own together with the separators beside it, ordered
// last, so that the factor's last block gives the part's share of the separators' Schur
// complement; the separators' system is then assembled and factored once. A solve runs the
// parts' substitutions in parallel around the separators' solve.
#pragma once

#include <cholmod.h>

#include <functional>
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
  // and starting with its diagonal) and analyses every part, while `analyseWhole` (run
  // once, beside the parts) analyses the matrix uncut and answers its factor's entries (or
  // a negative number when it failed). notCut when the graph gives no cut or the cut would
  // hold more than half as many entries again as the whole factor (then nothing is kept and the caller
  // factors the whole matrix).
  DissectionStatus analyse(const cholmod_sparse& whole, std::string& why, const std::function<double()>& analyseWhole);
  // Factors the values of `whole` (the pattern analysed). `pivot` is a row of `whole`
  // where the matrix was found not positive definite.
  DissectionStatus factorise(const cholmod_sparse& whole, std::string& why, int& pivot);
  // x = A^-1 b over the last factorisation; false when memory ran out.
  bool solve(const double* b, double* x);

  int partCount() const;
  double factorEntries() const;
  // What the last analysis weighed: the entries the cut would hold (the parts' factors, the
  // dense separator blocks beside them and the separators' system; 0 when there was no
  // cut) and the whole matrix's factor entries.
  double cutEntries() const { return cutEntries_; }
  double wholeEntries() const { return wholeEntries_; }

  struct Part;        // one part with the separators beside it
  struct Separators;  // the separators' system

private:
  std::vector<std::unique_ptr<Part>> parts_;
  std::unique_ptr<Separators> separators_;
  double cutEntries_ = 0.0, wholeEntries_ = 0.0;
};

}  // namespace zvmkl
