// Exceptions of the image buffer library.
// The records throw a default-constructed MemoryException by value when the image
// allocator gives no memory; the exports' catch-all handlers take it, and the JPEG-artefact
// exports, whose edge step runs on these records, answer it as memory that ran out.
#pragma once

class BException {
public:
  virtual void handle() = 0;

protected:
  // Not virtual: exceptions are thrown and caught by value or reference, never
  // deleted through a base pointer, so the protected destructor forbids that.
  BException() = default;
  BException(const BException&) = default;
  BException& operator=(const BException&) = default;
  ~BException() = default;
};

class MemoryException final : public BException {
public:
  void handle() override {}
};
