// An ordered parallel walk: items 0..count-1 are started and read one at a time in order,
// processed on several threads at once, and written one at a time in order, so a writer
// that blends each item into what the previous one left (a tiler) sees exactly the
// sequence of a serial walk. Items are held in `slots` buffers (item i in slot
// i % slots); an item is read only once the item that held its slot before is written.
#pragma once

#include <omp.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "zvutils/threading/parallel.h"

namespace zv {

enum class OrderedWalkEnd { Done, Stopped, Failed };

// Who calls start: whichever worker takes the item next, or only the calling thread
// (worker 0), which then starts every item whose slot is free before it takes one itself,
// so a callback that must stay on the caller's thread (a host's progress) does.
enum class OrderedWalkStarts { AnyWorker, CallingThread };

// Hooks (all return false to end the walk):
//   start(i)            before item i is taken, in order (a progress poll): false stops;
//   read(i, slot)       fills the slot, in order, never two at once;
//   process(i, slot, t) on worker t (0..threads-1), items of different slots at once;
//   write(i, slot)      in order, never two at once, never beside a read.
// readsBefore(i) is how many items must have been read before item i is written (a
// writer that overwrites the source of later items); it must stay below i + slots.
// With OrderedWalkStarts::CallingThread, start(i) runs on worker 0 ahead of the items'
// processing (still in order, at most `slots` items beyond the last written one).
// Returns Done when every item was written, Stopped when start refused one, Failed when
// a hook failed; nothing is written after either. The first exception thrown by a hook ends the walk and is rethrown once
// every worker has stopped.
template <class Start, class Read, class Process, class Write, class ReadsBefore>
OrderedWalkEnd orderedParallelWalk(int count, int slots, int threads, Start&& start, Read&& read,
                                   Process&& process, Write&& write, ReadsBefore&& readsBefore,
                                   OrderedWalkStarts starts = OrderedWalkStarts::AnyWorker) {
  if (count <= 0) return OrderedWalkEnd::Done;
  if (slots < 1) throw std::invalid_argument("orderedParallelWalk: no slot");
  threads = std::clamp(threads, 1, std::min(count, slots));
  std::mutex m;
  std::condition_variable slotFreed;
  std::vector<char> done(std::size_t(count), 0);
  int nextTake = 0, nextRead = 0, nextWrite = 0;
  int nextStart = 0;  // items whose start hook has run
  const bool callerStarts = starts == OrderedWalkStarts::CallingThread;
  OrderedWalkEnd end = OrderedWalkEnd::Done;
  bool halted = false;
  ExceptionCarrier carrier;

  auto halt = [&](OrderedWalkEnd why) {
    if (!halted) end = why;
    halted = true;
    slotFreed.notify_all();
  };
  // Runs a hook; an exception or a false result halts the walk as failed.
  auto guarded = [&](auto&& hook) {
    bool ok = false;
    carrier.run([&] { ok = hook(); });
    return ok && !carrier.failed();
  };
  // Reads items in order up to (not including) `upTo` while their slots are free.
  auto readUpTo = [&](int upTo) {
    while (!halted && nextRead < upTo && nextRead < nextWrite + slots) {
      const int j = nextRead;
      if (!guarded([&] { return read(j, j % slots); })) return halt(OrderedWalkEnd::Failed);
      ++nextRead;
    }
  };
  // Writes the finished items that follow the written ones.
  auto writeFinished = [&] {
    while (!halted && nextWrite < count && done[std::size_t(nextWrite)]) {
      const int i = nextWrite;
      const int need = std::min(count, readsBefore(i));
      readUpTo(need);
      if (halted) return;
      if (nextRead < need) {
        carrier.run([] { throw std::logic_error("orderedParallelWalk: reads needed beyond the slots"); });
        return halt(OrderedWalkEnd::Failed);
      }
      if (!guarded([&] { return write(i, i % slots); })) return halt(OrderedWalkEnd::Failed);
      ++nextWrite;
      slotFreed.notify_all();
    }
  };

  auto worker = [&](int t) {
    std::unique_lock<std::mutex> lock(m);
    while (!halted && nextTake < count) {
      if (callerStarts && t == 0) {
        // Start every item that has a free slot, so the other workers find work.
        while (!halted && nextStart < count && nextStart < nextWrite + slots) {
          const int j = nextStart;
          if (!guarded([&] { return start(j); })) {
            halt(carrier.failed() ? OrderedWalkEnd::Failed : OrderedWalkEnd::Stopped);
            break;
          }
          ++nextStart;
          slotFreed.notify_all();
        }
        if (halted) break;
      }
      const int i = nextTake;
      if (i >= nextWrite + slots || (callerStarts && i >= nextStart)) {
        slotFreed.wait(lock);
        continue;
      }
      ++nextTake;
      if (!callerStarts && !guarded([&] { return start(i); })) {
        halt(carrier.failed() ? OrderedWalkEnd::Failed : OrderedWalkEnd::Stopped);
        break;
      }
      readUpTo(i + 1);
      if (halted) break;
      lock.unlock();
      const bool ok = guarded([&] { return process(i, i % slots, t); });
      lock.lock();
      if (!ok) {
        halt(OrderedWalkEnd::Failed);
        break;
      }
      done[std::size_t(i)] = 1;
      writeFinished();
    }
  };

  if (threads == 1) {
    worker(0);
  } else {
#pragma omp parallel num_threads(threads)
    worker(omp_get_thread_num());
  }
  carrier.rethrow();
  if (end == OrderedWalkEnd::Done && nextWrite < count) end = OrderedWalkEnd::Failed;
  return end;
}

}  // namespace zv
