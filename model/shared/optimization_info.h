// The model's optimization-info array, loaded once through MATLAB and shared
// by the charts while code is generated or the model runs in external mode.
#pragma once

#include "host/runtime/mx.h"

// The persistent array, loaded through MATLAB ("sf") on first use; a failed
// load raises. Never destroy it: Varnholt_release_optimization_info does.
mxArray* Varnholt_optimization_info();
void Varnholt_release_optimization_info();
