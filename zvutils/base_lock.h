// The engine base's one lock. Handing out tile positions (BlockProcPmPnT::getABlockLoc),
// saving tiles (BlockProcPmPnT::saveOutBlock) and progressKick (its callback included) run
// under it, so a tile is saved whole while no position is handed out and no progress is
// reported. It is not recursive: nothing that runs under it takes it again, so a progress
// callback called by progressKick must not call progressKick or a tiler's hand-out or save.
#pragma once

#include <mutex>

namespace zv {

std::mutex& baseLock() noexcept;

}  // namespace zv
