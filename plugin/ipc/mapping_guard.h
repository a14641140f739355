// Mappings of exchange files that another process of the same user may cut short while
// we use them (ftruncate on a live block). Touching a page past the end of a mapped file
// raises SIGBUS, and no check of the size beforehand can rule that out: the file may be
// cut between the check and the access. So while a block is mapped, a SIGBUS handler
// stands by: a fault inside a guarded mapping replaces the whole mapping with private
// zero pages (the faulting access then goes on, and so does every later one, on memory
// of ours that no file backs) and marks the block as cut; the block's owner asks for
// the mark before it trusts what it read and refuses the block then. A fault anywhere
// else goes to the handler that was there before, or ends the process as it would have.
// Leaping out of the faulting copy instead (sigsetjmp) would skip the destructors and
// the host callbacks' own bookkeeping halfway through a copy; replacing the pages keeps
// every path as it is and leaves one question to ask afterwards.
#pragma once

#include <cstddef>

namespace zv::ipc {

class MappingGuard {
public:
  // Guards [begin, begin + bytes); the handler is in place while any guard lives.
  MappingGuard(void* begin, std::size_t bytes);
  // The mapping is no longer guarded (call before it is unmapped).
  ~MappingGuard();
  MappingGuard(const MappingGuard&) = delete;
  MappingGuard& operator=(const MappingGuard&) = delete;

  // True once an access faulted on a cut file: the mapping now holds zero pages of ours.
  bool cut() const;

private:
  int slot_ = -1;  // -1: no room left to guard it (then a fault ends the process as before)
};

}  // namespace zv::ipc
