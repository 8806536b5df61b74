// The ports of a block of each chart, as the model's diagram wires them. The
// host makes a block with the ports it is given and knows no chart; the
// widths are the chart's facts (model/chart/cN/cN_facts.h).
#pragma once

#include "host/runtime/host_session.h"

namespace sim {

// The record of a block of chart `chart` (its number): its input ports those
// of the chart's facts, its output ports port 0 (one wide, no data item) and
// then the chart's data output ports. A number no chart has gives a record
// with no ports.
host::BlockSpec chart_block_spec(int chart);

}  // namespace sim
