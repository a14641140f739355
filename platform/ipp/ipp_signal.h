// Signal family of the primitive layer: windows, complex vector operations, multi-rate
// FIR, Gaussian noise, Lucy-Richardson deconvolution, processor query.
#pragma once

#include "platform/ipp/ipp_complex.h"
#include "platform/ipp/ipp_cpu.h"
#include "platform/ipp/ipp_deconv.h"
#include "platform/ipp/ipp_fir.h"
#include "platform/ipp/ipp_randgauss.h"
#include "platform/ipp/ipp_window.h"
