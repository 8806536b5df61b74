// The debugger's registries and step state, shared by the host's debugger files
// (registration, step hooks, variable access, the command handler).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "host/runtime/block_record.h"
#include "host/runtime/debugger.h"

namespace host::debugger_internal {

// A variable as a scope registers it. Its name is the scope's name table entry
// at `index`, looked up only when someone asks for the scope.
struct ScopeEntry {
  int index;
  double* address;
  SfrtReadMarshaller read;
  SfrtWriteMarshaller write;
};

// One symbol scope of a block body: the name table it was pushed with and the
// variables registered into it so far, in registration order, from the start
// of `storage` up to `next`. The storage is kept between steps; moving a frame
// keeps it where it is, so the pointers stay good. `view` is what
// debugger::scope() hands out, built from the entries when asked, so a step
// copies no names.
//
// A body's whole variable table (sfrt_symbol_scope_add_table) is only noted
// where it is: its rows follow the entries and are copied into them the first
// time anyone needs them (a later add, or the view). A step that nobody
// watches thus registers its variables with three stores; the table and the
// addresses outlive the scope, which the body pops (or the unwind forgets)
// before its frame ends.
struct Scope {
  const char* const* names = nullptr;
  int name_count = 0;
  std::vector<ScopeEntry> storage;
  ScopeEntry* next = nullptr;                       // where the next entry goes
  ScopeEntry* end = nullptr;                        // the end of the storage
  const SfrtScopeVariable* pending_rows = nullptr;  // a table not yet copied
  double* const* pending_addresses = nullptr;
  int pending_count = 0;
  std::vector<ScopeVariable> view;
  bool view_current = false;

  // The entries copied so far (every variable once settle() has run).
  std::size_t count() const { return static_cast<std::size_t>(next - storage.data()); }
  void forget_variables() {
    next = storage.data();
    pending_count = 0;
    view_current = false;
  }
  // Copies a noted table into the entries, after those registered before it.
  void settle() {
    if (pending_count == 0) return;
    const std::size_t used = count();
    const std::size_t needed = used + static_cast<std::size_t>(pending_count);
    if (needed > storage.size()) grow(needed);
    for (int k = 0; k < pending_count; ++k) {
      const SfrtScopeVariable& v = pending_rows[k];
      *next++ =
          ScopeEntry{v.index, pending_addresses[k], v.read, v.writable != 0 ? v.write : nullptr};
    }
    pending_count = 0;
  }
  // Room for `n` entries in all, the ones registered kept.
  void grow(std::size_t n) {
    const std::size_t used = count();
    storage.resize(n);
    next = storage.data() + used;
    end = storage.data() + storage.size();
  }
  // The name of table entry `index`; "" outside the table.
  const char* name_at(int index) const {
    if (names == nullptr || index < 0 || index >= name_count) return "";
    const char* name = names[index];
    return name != nullptr ? name : "";
  }
};

// How often each line of one chart file was reached. A script's lines are small
// numbers (the negated last line included), counted in place; any other line
// in the map, made on its first count.
struct LineCounter {
  static constexpr int kDenseLimit = 255;  // lines -255 .. 255 are counted in place
  std::array<long, 2 * kDenseLimit + 1> dense{};
  std::map<int, long> sparse;

  void count(int line) {
    if (line >= -kDenseLimit && line <= kDenseLimit) [[likely]] {
      ++dense[static_cast<std::size_t>(line + kDenseLimit)];
    } else {
      count_sparse(line);
    }
  }
  long of(int line) const;

 private:
  void count_sparse(int line);
};

struct State {
  DebugObserver* observer = nullptr;
  uint32_t last_machine_number = 0;  // machine numbers are never reused in a process

  std::vector<MachineRecord> machines;
  std::map<uint32_t, ChartRecord> charts;  // by debugger chart number
  std::vector<InstanceRecord> instances;

  // Scope frames are kept when popped so that a body's push and adds reuse
  // their storage: a step allocates nothing once every frame has grown.
  std::vector<Scope> scope_frames;
  std::size_t scope_depth = 0;
  Scope* innermost_scope = nullptr;  // the frame at scope_depth - 1, null at depth 0
  uint32_t scope_chart = 0, scope_instance = 0;

  std::map<int, LineCounter> line_counters;  // by chart file number
  // The instances the line hooks counted for most recently, the latest first,
  // with their chart files' counters: a simulation steps a few blocks in turn,
  // and each finds its counter without a search of the registry. An entry
  // without a counter is empty. Map nodes stay where they are, so the pointers
  // hold until the counters are cleared.
  struct CountedInstance {
    uint32_t chart = 0, instance = 0;
    LineCounter* lines = nullptr;
  };
  std::array<CountedInstance, 8> counted{};
  // What debugger::line_counts() last handed out, rebuilt on each call.
  std::map<int, std::map<int, long>> line_count_view;

  void set_scope_depth(std::size_t depth) {
    scope_depth = depth;
    innermost_scope = depth == 0 ? nullptr : &scope_frames[depth - 1];
  }
};

// The one debugger state of the process. Hidden, so the host's own files reach
// it directly, not through the symbol table; constructed before the host
// library's other statics, so any of them may use it. (A Windows DLL's own
// files reach their globals directly anyway; there is no such attribute.)
#ifdef _WIN32
extern State g_state;
#else
extern State g_state __attribute__((visibility("hidden")));
#endif
inline State& state() { return g_state; }

// Builds the event and hands it to the observer. Only called when an observer
// is installed, so the hooks build no text without one.
void emit(DebugObserver* observer, const char* kind, uint32_t machine, uint32_t chart,
          uint32_t instance, std::initializer_list<double> args, const char* text = nullptr);

// The event with its arguments from a vector (for operations whose argument
// count varies).
void emit_list(DebugObserver* observer, const char* kind, uint32_t machine, uint32_t chart,
               uint32_t instance, const std::vector<double>& args, const char* text = nullptr);

// How often line `line` of chart file `file_number` was reached.
long line_count(int file_number, int line);

ChartRecord* find_chart(uint32_t machine, uint32_t chart);
InstanceRecord* find_instance_record(uint32_t chart, uint32_t instance);

}  // namespace host::debugger_internal
