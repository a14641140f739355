// Geometry family of the primitive layer: resizing.
#pragma once

#include "platform/ipp/ipp_resize.h"
