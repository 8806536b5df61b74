// Code-generation and set-up services: the optimization queries of the
// Stateflow tools, the port marking from their answers, and the work records.
// Every failure is raised through sfrt_raise_error.
#pragma once

#include "host/runtime/mx.h"
#include "host/runtime/simblock.h"

// `info` is the machine's optimization-info array; it is never destroyed here.
int rtw_info_uint_property(SimBlock* block, const char* specialization, mxArray* info,
                           int chart_number, const char* property);
int rtw_info_chart_inlinable(SimBlock* block, const char* specialization, mxArray* info,
                             int chart_number);
void rtw_mark_expressionable_inputs(SimBlock* block, const char* specialization, mxArray* info,
                                    int chart_number, int expected_inputs);
void rtw_mark_reusable_outputs(SimBlock* block, const char* specialization, mxArray* info,
                               int chart_number, int expected_outputs);
// A new array owned by the caller, or null. With a null block the query is
// made with an empty specialization.
mxArray* rtw_info_array_property(SimBlock* block, const char* specialization, mxArray* info,
                                 int chart_number, const char* property);
void rtw_register_work_records(SimBlock* block, const char* specialization, mxArray* info,
                               int chart_number);
void rtw_set_work_records(SimBlock* block, const mxArray* description);
// A new 1x1 struct whose field "ptr" holds the block's address as 2x1 uint32.
mxArray* make_block_pointer_struct(SimBlock* block);
void rtw_release_work_records(SimBlock* block);
