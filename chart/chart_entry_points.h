// The per-chart names of the template's operations, as the machine and the
// method table know them.
#pragma once

#include "chart/chart_template.h"

using Chart1 = ChartTemplate<kChart1Description>;
using Chart2 = ChartTemplate<kChart2Description>;
using Chart3 = ChartTemplate<kChart3Description>;

// Gives each template operation a plain per-chart name by binding a reference to the static member
// of that chart's instantiation. Nothing is wrapped or copied, so using c1_Varnholt_start is using
// Chart1::start itself. Being inline, the names can be included in several source files without
// clashing definitions.
inline constexpr auto& c1_Varnholt_method_dispatcher = Chart1::method_dispatcher;
inline constexpr auto& c1_Varnholt_set_work_widths = Chart1::set_work_widths;
inline constexpr auto& c1_Varnholt_start = Chart1::start;
inline constexpr auto& c1_Varnholt_process_parameters = Chart1::process_parameters;
inline constexpr auto& c1_Varnholt_initialize = Chart1::initialize;
inline constexpr auto& c1_Varnholt_enable = Chart1::enable;
inline constexpr auto& c1_Varnholt_disable = Chart1::disable;
inline constexpr auto& c1_Varnholt_terminate = Chart1::terminate;
inline constexpr auto& c1_Varnholt_rtw = Chart1::rtw;
inline constexpr auto& c1_Varnholt_gateway = Chart1::gateway;
inline constexpr auto& c1_Varnholt_debug_initialization = Chart1::debug_initialization;
// The auto& form takes whatever type the member has, so a changed signature in the template
// carries over here without edits.
inline constexpr auto& c1_Varnholt_specialization = Chart1::specialization;

// Chart 2's description repeats this name as text for the dispatcher's error message, so rename
// both together. The compiler does not compare the prefix with the ChartN alias: a c2 name bound
// to Chart1 would still compile.
inline constexpr auto& c2_Varnholt_method_dispatcher = Chart2::method_dispatcher;
inline constexpr auto& c2_Varnholt_set_work_widths = Chart2::set_work_widths;
inline constexpr auto& c2_Varnholt_start = Chart2::start;
inline constexpr auto& c2_Varnholt_process_parameters = Chart2::process_parameters;
inline constexpr auto& c2_Varnholt_initialize = Chart2::initialize;
inline constexpr auto& c2_Varnholt_enable = Chart2::enable;
inline constexpr auto& c2_Varnholt_disable = Chart2::disable;
inline constexpr auto& c2_Varnholt_terminate = Chart2::terminate;
inline constexpr auto& c2_Varnholt_rtw = Chart2::rtw;
inline constexpr auto& c2_Varnholt_gateway = Chart2::gateway;
inline constexpr auto& c2_Varnholt_debug_initialization = Chart2::debug_initialization;
inline constexpr auto& c2_Varnholt_specialization = Chart2::specialization;

// Chart 3's step and simulation-state functions share this prefix but have no alias here, because
// its description points to them directly.
inline constexpr auto& c3_Varnholt_method_dispatcher = Chart3::method_dispatcher;
inline constexpr auto& c3_Varnholt_set_work_widths = Chart3::set_work_widths;
inline constexpr auto& c3_Varnholt_start = Chart3::start;
inline constexpr auto& c3_Varnholt_process_parameters = Chart3::process_parameters;
inline constexpr auto& c3_Varnholt_initialize = Chart3::initialize;
inline constexpr auto& c3_Varnholt_enable = Chart3::enable;
inline constexpr auto& c3_Varnholt_disable = Chart3::disable;
inline constexpr auto& c3_Varnholt_terminate = Chart3::terminate;
inline constexpr auto& c3_Varnholt_rtw = Chart3::rtw;
inline constexpr auto& c3_Varnholt_gateway = Chart3::gateway;
inline constexpr auto& c3_Varnholt_debug_initialization = Chart3::debug_initialization;
inline constexpr auto& c3_Varnholt_specialization = Chart3::specialization;
