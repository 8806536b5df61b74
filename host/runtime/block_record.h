// The block record the engine makes per block instance and the model library
// reaches through the block-record calls (simblock.h). Fields are public so
// that a host program can set up a block and inspect everything the library
// did to it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime/mx.h"
#include "host/runtime/simblock.h"

struct SimBlock {
  // identity, known to the host's "sfprivate" look-ups
  std::string machine = "Varnholt";
  int chart = 1;
  std::string path = "Varnholt/Chart";
  double handle = 1.0;
  std::string specialization;  // answer of get_sfun_block_specialization ("" = chart's own)

  void* user_data = nullptr;
  mxArray* block_array = nullptr;  // the array carried in the second result slot
  // The host's arguments of its run-time calls: three empty arrays and the
  // method code, made with the record and reused by every call of it (the code
  // is rewritten in place). Like the block array, not counted by live_arrays().
  mxArray* method_arguments[4] = {nullptr, nullptr, nullptr, nullptr};
  bool method_arguments_in_use = false;  // a call of this block is under way

  int sim_mode = 0;
  int codegen_kind = 0;
  double sample_time = -1.0;
  bool major_time_step = true;
  double t = 0.0;
  double time_of_last_output = 0.0;

  uint32_t options = 0;
  uint32_t flags = kSimFlagSavesOwnSimState;
  uint32_t root_status_flags = 0;
  uint32_t checksum[4] = {0, 0, 0, 0};
  std::string error_status;  // empty: none
  bool has_error_status = false;

  std::map<int, void (*)()> methods;  // slot per method code

  bool has_host_request = true;
  bool has_extension = true;
  struct Request {
    int code;
    int value;
    bool had_pointer;
    int pointed_byte;
  };
  std::vector<Request> requests;  // every host request made, in order

  std::vector<std::vector<double>> inputs;   // input port signals
  std::vector<std::vector<double>> outputs;  // output port signals (port 0 included)
  std::vector<uint32_t> input_attributes;
  std::vector<int> input_expressionable;  // -1 unset, 0, 1
  std::vector<int> output_reusable;       // -1 unset, 0, 1

  std::vector<uint32_t> param_attributes;  // dialog parameters

  bool offers_num_dwork = true;
  struct DWork {
    int width = 0, type = -1;
    bool complex = false, ext_mode_upload = false, must_resolve = false;
    int bit_field_width = 0;
    char* name = nullptr;
  };
  std::vector<DWork> dwork;
  std::map<std::string, int> registered_types;  // names registered by the library
  std::map<int, int> data_type_sizes;           // sizes set for registered types
  std::vector<std::pair<std::string, std::string>> rtw_pairs;
};
