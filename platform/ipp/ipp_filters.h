// Filter primitives: separable and 2-D filters, border pipelines, fixed Gaussians,
// medians, morphology and Gaussian pyramids. Neighbourhood filters read outside
// the destination ROI by their reach (the caller provides that border); only the
// pyramids make up their own borders.
#pragma once

#include "ipp_filter_types.h"
#include "ipp_filter_separable.h"
#include "ipp_filter_border.h"
#include "ipp_filter_2d.h"
#include "ipp_gauss_fixed.h"
#include "ipp_median.h"
#include "ipp_morphology.h"
#include "ipp_pyramid.h"
