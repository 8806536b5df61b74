// The machine's answers to the checksum and metadata commands. Each takes the
// command call's (result count, results, argument count, arguments) and gives
// 1 when it answered, 0 when it declined.
#pragma once

#include "host/runtime/mx.h"
#include "model/shared/chart_description.h"

// The command handler has recognized "sf_get_check_sum" and created the 1x4
// double matrix in plhs[0]; this fills it.
unsigned Varnholt_check_sum_answer(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
// Arguments: (command, chart number, chart-block_spec checksum).
unsigned Varnholt_autoinheritance_answer(int nlhs, mxArray* plhs[], int nrhs,
                                         const mxArray* prhs[]);
// Arguments: (command, chart number).
unsigned Varnholt_resolved_functions_answer(int nlhs, mxArray* plhs[], int nrhs,
                                            const mxArray* prhs[]);

// The same answers over another table of charts (the model's own above).
unsigned Varnholt_check_sum_answer(ChartTable charts, mxArray* plhs[], int nrhs,
                                   const mxArray* prhs[]);
unsigned Varnholt_autoinheritance_answer(ChartTable charts, mxArray* plhs[], int nrhs,
                                         const mxArray* prhs[]);
unsigned Varnholt_resolved_functions_answer(ChartTable charts, mxArray* plhs[], int nrhs,
                                            const mxArray* prhs[]);
