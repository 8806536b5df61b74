// What the debugger keeps an eye on: watched variables, which stop the run
// after a line that changes them, and displayed variables, shown at every
// stop. Both belong to one chart's script; their values are read through the
// variables' marshallers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/runtime/mx.h"

namespace debug {

struct ArrayDeleter {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using ArrayPtr = std::unique_ptr<mxArray, ArrayDeleter>;

// Whether two values of a variable are the same: same size, and element by
// element the same double, any NaN being the same as any other NaN (+0 and
// -0 differ, as they print differently).
bool same_value(const mxArray* a, const mxArray* b);

struct Watch {
  int number = 0;
  int file_number = 0;  // the chart whose script variable it is
  std::string name;
  ArrayPtr last;  // the value after the last line seen; null until a line of a call is seen
};

// A watch's change at a line: the value before and after the line that ran.
struct WatchChange {
  const Watch* watch;
  ArrayPtr old_value;
};

struct Display {
  int number = 0;
  int file_number = 0;
  std::string name;
};

// A numbered list of T (Watch or Display), numbered from 1 in the order added.
template <typename T>
class Numbered {
 public:
  T& add(int file_number, const std::string& name) {
    items_.push_back(T{});
    T& item = items_.back();
    item.number = next_number_++;
    item.file_number = file_number;
    item.name = name;
    return item;
  }
  const T* find(int file_number, const std::string& name) const {
    for (const T& item : items_)
      if (item.file_number == file_number && item.name == name) return &item;
    return nullptr;
  }
  // Removes the items numbered `word` or named `word`; how many went.
  int remove(const std::string& word) {
    int removed = 0;
    for (auto it = items_.begin(); it != items_.end();) {
      if (it->name == word || std::to_string(it->number) == word) {
        it = items_.erase(it);
        ++removed;
      } else {
        ++it;
      }
    }
    return removed;
  }
  void clear() { items_.clear(); }
  std::vector<T>& all() { return items_; }
  const std::vector<T>& all() const { return items_; }

 private:
  std::vector<T> items_;
  int next_number_ = 1;
};

}  // namespace debug
