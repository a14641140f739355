// Sorted insertion of one candidate a sample into a list of entries, one row at a time:
// where the new error is below entry j's (from the last entry up), entry j moves to j + 1
// (the last drops out) and the candidate takes its place, its error and P companion
// samples (values, second errors) together. This is what the masked passes of the
// candidate lists compute, sample for sample; done row by row through every entry, the
// row's samples of all entries stay in the first-level cache instead of streaming the
// whole region from memory once per entry and plane, and stretches of a row the candidate
// enters nowhere are passed over after a compare.
#pragma once

namespace vk {

inline constexpr int kSortedRowEntries = 12;

// One row of the list: the candidate's error and companions, each entry's error and
// companion rows (entries 0 .. n - 1, n at most kSortedRowEntries).
template <class T, int P>
struct SortedRow {
  const T* error;
  const T* companion[P];
  T* errors[kSortedRowEntries];
  T* companions[kSortedRowEntries][P];
};

// The candidate into the n entries over `width` samples; mask (width bytes) ends as the
// first entry's comparison, 255 where the candidate's error was below it, else 0.
void insertSortedRow(const SortedRow<unsigned char, 1>& row, int n, unsigned char* mask, int width);
void insertSortedRow(const SortedRow<unsigned char, 2>& row, int n, unsigned char* mask, int width);
void insertSortedRow(const SortedRow<unsigned char, 3>& row, int n, unsigned char* mask, int width);
void insertSortedRow(const SortedRow<unsigned char, 4>& row, int n, unsigned char* mask, int width);
void insertSortedRow(const SortedRow<short, 1>& row, int n, unsigned char* mask, int width);
void insertSortedRow(const SortedRow<short, 2>& row, int n, unsigned char* mask, int width);
void insertSortedRow(const SortedRow<short, 3>& row, int n, unsigned char* mask, int width);

}  // namespace vk
