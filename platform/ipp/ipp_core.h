// Core families of our image and signal primitive layer: memory, copy, set, convert,
// arithmetic, logic, thresholds, compare, statistics, look-up tables, transpose and
// library start-up. Every image primitive addresses the ROI origin, takes row steps
// in bytes and a {width, height} size, and returns an IppStatus.
#pragma once

#include "platform/ipp/ippdefs.h"
#include "platform/ipp/ipp_memory.h"
#include "platform/ipp/ipp_init.h"
#include "platform/ipp/ipp_copy.h"
#include "platform/ipp/ipp_set.h"
#include "platform/ipp/ipp_convert.h"
#include "platform/ipp/ipp_arith.h"
#include "platform/ipp/ipp_logic.h"
#include "platform/ipp/ipp_threshold.h"
#include "platform/ipp/ipp_compare.h"
#include "platform/ipp/ipp_stats.h"
#include "platform/ipp/ipp_lut.h"
#include "platform/ipp/ipp_transpose.h"
