// The masking library carries the engine base's four tilers (the host-image tiler and the
// three plane tilers), built with its guarded allocation default. Nothing in the library
// drives them yet; this table keeps them in the link.
#include "zvutils/block_tiling.h"
#include "zvutils/plane_tiling.h"

namespace {

struct CarriedTilers {
  decltype(&BlockProcC3P3::init) c3p3Init;
  decltype(&BlockProcC3P3::getBlockC3) c3p3GetC3;
  decltype(&BlockProcC3P3::getBlockP3) c3p3GetP3;
  decltype(&BlockProcC3P3::setBlock) c3p3Set;
  decltype(&BlockProcC3Pn::init) c3pnInit;
  decltype(&BlockProcC3Pn::getBlock) c3pnGet;
  decltype(&BlockProcC3Pn::setBlock) c3pnSet;
  decltype(&BlockProcPmPn::init) pmpnInit;
  decltype(&BlockProcPmPn::getBlock) pmpnGet;
  decltype(&BlockProcPmPn::setBlock) pmpnSet;
  decltype(&BlockProcPnC3::init) pnc3Init;
  decltype(&BlockProcPnC3::getBlock) pnc3Get;
  decltype(&BlockProcPnC3::setBlock) pnc3Set;
};

[[gnu::used]] const CarriedTilers kCarriedTilers{
    &BlockProcC3P3::init,    &BlockProcC3P3::getBlockC3, &BlockProcC3P3::getBlockP3,
    &BlockProcC3P3::setBlock, &BlockProcC3Pn::init,      &BlockProcC3Pn::getBlock,
    &BlockProcC3Pn::setBlock, &BlockProcPmPn::init,      &BlockProcPmPn::getBlock,
    &BlockProcPmPn::setBlock, &BlockProcPnC3::init,      &BlockProcPnC3::getBlock,
    &BlockProcPnC3::setBlock};

}  // namespace
