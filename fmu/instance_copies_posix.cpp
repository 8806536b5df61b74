// The loader's copies of the instance library: made with dlmopen (glibc), kept
// for the life of the process, shared past the limit.
#include "fmu/instance_copies.h"
#include "fmu/instance_copies_platform.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace fmu {

namespace {

// A sanitizer build's runtime must be the process's first library, once: a
// copy in a namespace of its own would bring a second one, which ends the
// process. There, instances share the process's copy, asked or not.
#ifdef VARNHOLT_FMU_NO_NAMESPACES
constexpr Isolation kDefaultIsolation = Isolation::kShared;
constexpr const char* kNoNamespaces =
    "a sanitizer build loads no copies in namespaces of their own";
#else
constexpr Isolation kDefaultIsolation = Isolation::kNamespace;
constexpr const char* kNoNamespaces = "";
#endif

std::string loader_error(const char* what) {
  const char* why = dlerror();
  return std::string(what) + ": " + (why ? why : "the dynamic loader gave no reason");
}

// The copy `library` as an InstanceCopy; null (and closed) when one of the
// 44 functions is missing.
std::unique_ptr<InstanceCopy> resolved(void* library, long link_map, LibraryFace face,
                                       std::string* error) {
  auto copy = std::make_unique<InstanceCopy>();
  copy->library = library;
  copy->link_map = link_map;
  bool whole = true;
  auto resolve = [&](const char* name, auto& slot) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
    if (slot == nullptr && whole) {
      *error = std::string("the instance library has no ") + name;
      whole = false;
    }
  };
  if (face == LibraryFace::kFmi3) for_each_function(copy->api3, resolve);
  else for_each_function(copy->api, resolve);
  if (!whole) {
    dlclose(library);
    return nullptr;
  }
  return copy;
}

InstanceCopy* add(CopyTable& c, std::unique_ptr<InstanceCopy> copy) {
  c.all.push_back(std::move(copy));
  return c.all.back().get();
}

// Valgrind replaces the C library's functions where it finds them loaded,
// but not in a copy of the library that a namespace of its own brings: under
// it, instances share the process's copy unless told otherwise. It runs the
// program with its preload libraries named in LD_PRELOAD.
bool under_valgrind() {
  const char* preload = std::getenv("LD_PRELOAD");
  return preload != nullptr && std::strstr(preload, "/vgpreload_") != nullptr;
}

}  // namespace

std::string no_own_copies_in_this_build() { return kNoNamespaces; }

// A new copy in a namespace of its own; null with why when glibc has no room.
// glibc has 16 namespaces (the importer's and 15 more), and a new one takes
// static TLS for its C library (144 bytes) from the room glibc sets aside at
// start, for 3 namespaces and 4 other libraries unless GLIBC_TUNABLES sets
// glibc.rtld.nns: by default 11 copies load, with glibc.rtld.nns=16 all 15.
// The optional part of that room (glibc.rtld.optional_static_tls) is not
// taken: a library loaded later that needs static TLS (the Python module's
// host, with its initial-exec sin/cos memo) still finds it.
InstanceCopy* new_own_copy(CopyTable& c, const std::string& path, LibraryFace face,
                           std::string* why) {
  void* library = dlmopen(LM_ID_NEWLM, path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    *why = loader_error("no namespace of its own");
    return nullptr;
  }
  Lmid_t link_map = 0;
  dlinfo(library, RTLD_DI_LMID, &link_map);
  std::unique_ptr<InstanceCopy> copy = resolved(library, link_map, face, why);
  if (!copy) return nullptr;
  return add(c, std::move(copy));
}

// The process's own copy (loaded on first need).
InstanceCopy* base_copy(CopyTable& c, const std::string& path, LibraryFace face, std::string* why) {
  for (const auto& copy : c.all)
    if (copy->link_map == LM_ID_BASE) return copy.get();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    *why = loader_error("cannot load the instance library");
    return nullptr;
  }
  std::unique_ptr<InstanceCopy> copy = resolved(library, LM_ID_BASE, face, why);
  return copy ? add(c, std::move(copy)) : nullptr;
}

std::string where(const InstanceCopy& copy) {
  return copy.link_map == LM_ID_BASE
             ? std::string("the process's own copy")
             : "the copy in link-map namespace " + std::to_string(copy.link_map);
}

Isolation default_isolation() { return under_valgrind() ? Isolation::kShared : kDefaultIsolation; }

}  // namespace fmu
