// Which copy a new instance gets, the same on every platform: in the shared
// mode the process's own; else an idle copy of its own, or a new one while
// the platform can make one, or past that the least used copy there is. How a
// copy is loaded is the platform's (instance_copies_platform.h).
#include <memory>
#include <mutex>
#include <string>

#include "fmu/instance_copies.h"
#include "fmu/instance_copies_platform.h"

namespace fmu {

namespace {

CopyTable& copy_table() {
  static CopyTable c;
  static const bool told = (c.no_more_own = no_own_copies_in_this_build(), true);
  (void)told;
  return c;
}

InstanceCopy* least_used(CopyTable& c) {
  InstanceCopy* best = nullptr;
  for (const auto& copy : c.all)
    if (!best || copy->users < best->users) best = copy.get();
  return best;
}

}  // namespace

TakenCopy take_copy(const std::string& path, Isolation mode, LibraryFace face) {
  CopyTable& c = copy_table();
  std::lock_guard<std::mutex> lock(c.lock);
  TakenCopy taken;
  auto take = [&](InstanceCopy* copy, const std::string& how) {
    ++copy->users;
    taken.copy = copy;
    taken.how = how;
    return taken;
  };
  if (mode == Isolation::kShared) {
    std::string why;
    InstanceCopy* copy = base_copy(c, path, face, &why);
    if (!copy) return {nullptr, why};
    return take(copy, "shares " + where(*copy) + " (the shared mode)");
  }
  for (const auto& copy : c.all)
    if (copy->users == 0 && copy->link_map != 0)
      return take(copy.get(), "has " + where(*copy) + " to itself");
  if (c.no_more_own.empty()) {
    if (InstanceCopy* copy = new_own_copy(c, path, face, &c.no_more_own))
      return take(copy, "has " + where(*copy) + " to itself");
  }
  InstanceCopy* shared = least_used(c);
  std::string why;
  if (!shared) shared = base_copy(c, path, face, &why);
  if (!shared) return {nullptr, c.no_more_own + "; " + why};
  return take(shared, "shares " + where(*shared) + " with " + std::to_string(shared->users) +
                          " other instance(s): " + c.no_more_own);
}

void give_back(InstanceCopy* copy) {
  std::lock_guard<std::mutex> lock(copy_table().lock);
  --copy->users;
}

}  // namespace fmu
