// The per-chart values of the chart template: everything in which the three
// charts differ, gathered in one table per chart (chart/cN/cN_values.cpp).
// The record is shared: the template reads all of it, a block body its script
// scope, object number and marshallers.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "host/runtime/sfrt.h"
#include "host/runtime/simblock.h"
#include "model/shared/chart_method_table.h"

struct ChartInstance;
struct ChartMetadata;  // the chart's metadata values (chart/metadata/chart_metadata_values.h)

// The shapes of the values a chart hands to the debugger. Every value is made
// of doubles; a matrix is stored column by column.
enum class ValueShape : uint8_t { kScalar = 0, kVector3 = 1, kVector6 = 2, kMatrix3x3 = 3 };
constexpr int kValueShapeCount = 4;

// One chart's marshallers, by shape. A chart has only those its data and
// script variables need; the others are null.
struct ChartMarshallers {
  SfrtReadMarshaller read[kValueShapeCount];
  SfrtWriteMarshaller write[kValueShapeCount];
};

// Debugger scope of a data item.
enum class DataScope : int { kInput = 1, kOutput = 2 };

// One data item of a block, as the debugger numbers it. Its value lives in the
// port signal: input port `port` for an input, output port `port` for an output.
// Inputs are read-only for the debugger; outputs are writable.
struct ChartDataItem {
  int number;
  const char* name;
  DataScope scope;
  int port;
  ValueShape shape;
};

// One script variable of a block body, in the order the body lists its
// addresses: its number in the chart's name table, its shape, and whether the
// debugger may change it.
struct ScriptVariable {
  int index;
  ValueShape shape;
  bool writable;
};

// The symbol scope of a block body's script variables.
struct ScriptScope {
  const char* const* names;         // the chart's name table, by index
  const ScriptVariable* variables;  // registered in this order
  const SfrtScopeVariable* rows;    // the same with the chart's marshallers, as registered
  int count;                        // names, variables and rows alike
};

// The runtime's rows of a variable table: each variable with the chart's read
// marshaller of its shape and, when writable, its write marshaller. Made at
// compile time, so that a step hands the runtime one constant table.
template <int N>
constexpr std::array<SfrtScopeVariable, N> scope_rows(const ScriptVariable (&variables)[N],
                                                      const ChartMarshallers& marshallers) {
  std::array<SfrtScopeVariable, N> rows{};
  for (int k = 0; k < N; ++k) {
    const ScriptVariable& v = variables[k];
    const int shape = static_cast<int>(v.shape);
    rows[k] = SfrtScopeVariable{v.index, v.writable ? 1 : 0, marshallers.read[shape],
                                v.writable ? marshallers.write[shape] : nullptr};
  }
  return rows;
}

// The three simulation-state operations of a chart (built with its metadata).
struct ChartSimStateOperations {
  mxArray* (*get_sim_state)(SimBlock* block);
  mxArray* (*sim_state_info)();
  void (*set_sim_state)(SimBlock* block, const mxArray* value);
};

// The chart's own entry points that the template stores in the method table
// and the machine dispatches to (instantiated per chart, chart/chart_template.h).
struct ChartEntryPoints {
  void (*method_dispatcher)(SimBlock* block, int method, void* data);
  ChartInstanceMethod gateway;
  ChartInstanceMethod initialize;
  ChartInstanceMethod terminate;
  ChartInstanceMethod enable;
  ChartInstanceMethod disable;
  void (*rtw)(SimBlock* block);
  void (*set_work_widths)(SimBlock* block);
  void (*start)(SimBlock* block);
  void (*process_parameters)(SimBlock* block);
};

struct ChartDescription {
  int number;                          // from the chart's facts (chart/cN/cN_facts.h)
  const char* method_dispatcher_name;  // named in the dispatcher's own error message
  const char* activity_flag_name;      // "is_active_cN_Varnholt"
  const char* specialization;          // 22 characters, for the optimization queries
  int object_number;                   // object of the chart notifications
  int input_count;                     // data input ports, as the port marking expects them
  int output_count;                    // data output ports, likewise
  uint32_t checksum[4];                // the block's checksum words after set work widths
  int script_end_position;             // end of "eML_blk_kernel" in the script
  const ChartDataItem* data;           // in data-number order
  int data_count;
  const ChartMarshallers* marshallers;
  ScriptScope script;        // the body's script variables
  ChartInstanceMethod step;  // the block body
  // Its checksum, autoinheritance, simulation-state and resolved-function
  // values, which the machine's metadata answers read.
  const ChartMetadata* metadata;
  ChartSimStateOperations sim_state;
  ChartEntryPoints entry;
};

// A table of charts, by chart number from 1: the model's own (chart/charts.h),
// or a test's with a made-up chart added.
using ChartTable = std::span<const ChartDescription* const>;
