// A chart block's simulation state: its output port values and its activity
// flag, packed into a raw N×1 cell array and converted to and from the host's
// representation through MATLAB's "sfprivate". One implementation, given each
// chart's layout.
#pragma once

#include "host/runtime/mx.h"
#include "host/runtime/simblock.h"

struct ChartInstance;
struct ChartMetadata;

// One output data item saved with the state: its name (the raw cell's
// identifier), its output port and its number of doubles.
struct SimStateItem {
  const char* name;
  int port;
  int element_count;  // 1, or 3 for a 3x1 column
};

// The raw cells in order: one per output item, then the activity flag (uint8).
struct SimStateLayout {
  const SimStateItem* outputs;
  int output_count;
  const char* activity_flag_name;
  // The encoded text MATLAB decodes into the "varInfo" struct array, one
  // element per raw cell.
  const char* encoded_description;
};

constexpr int kMaxSimStateItemElements = 3;

// A new raw state of the instance (the caller owns it).
mxArray* chart_raw_sim_state(const SimStateLayout& layout, ChartInstance* instance);
// Writes a raw state back, cell by cell, and destroys it. A raw state that is
// not a cell array of the layout's cell count is refused before any item
// changes. A cell that does not fit its item raises the import's error naming
// the item; cells before it stay restored, it and later ones leave their items
// as they were.
void chart_restore_raw_sim_state(const SimStateLayout& layout, ChartInstance* instance,
                                 mxArray* raw);

// The description handed to MATLAB with every conversion: chartChecksum and
// varInfo. A new struct the caller owns.
mxArray* chart_sim_state_info(const ChartMetadata& chart);
// The block's state in the host's representation (the caller owns it).
mxArray* chart_get_sim_state(const ChartMetadata& chart, SimBlock* block);
// Restores the block's state from a value made by chart_get_sim_state; the
// value is neither kept nor changed.
void chart_set_sim_state(const ChartMetadata& chart, SimBlock* block, const mxArray* value);
