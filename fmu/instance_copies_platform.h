// What the choice of a copy (instance_copies.cpp) asks of the platform's body
// (instance_copies_posix.cpp, instance_copies_windows.cpp): how a copy of its
// own and the process's own copy are loaded, and how a copy is named in an
// instance's log. Called with the table's lock held.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fmu/instance_copies.h"

namespace fmu {

struct CopyTable {
  std::mutex lock;
  std::vector<std::unique_ptr<InstanceCopy>> all;  // never shrinks: none can be unloaded
  std::string no_more_own;                         // why none more can be made, once known
};

// Why this build makes no copies of their own at all ("" where it makes them).
std::string no_own_copies_in_this_build();
// A new copy of its own, added to the table; null with why when none can be made.
InstanceCopy* new_own_copy(CopyTable& c, const std::string& path, LibraryFace face,
                           std::string* why);
// The process's own copy (link_map 0), loaded on first need and added to the table.
InstanceCopy* base_copy(CopyTable& c, const std::string& path, LibraryFace face, std::string* why);
// The copy as an instance's log names it.
std::string where(const InstanceCopy& copy);

}  // namespace fmu
