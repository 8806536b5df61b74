// Renaming a set of finished files into place, and a run's set.
#include "sim/files/output_set.h"

#include <filesystem>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/path_text.h"
#include "sim/engine/error.h"
#include "sim/files/atomic_file.h"

namespace sim {

namespace {

std::string listed(const std::vector<AtomicFile*>& files, size_t from, size_t to) {
  std::string list;
  for (size_t i = from; i < to; ++i) list += (list.empty() ? "" : ", ") + files[i]->path();
  return list;
}

// Makes the renames of files[0 .. count) durable: one sync per directory.
void sync_directories(const std::vector<AtomicFile*>& files, size_t count) {
  std::set<std::string> directories;
  for (size_t i = 0; i < count; ++i)
    if (!files[i]->streams()) directories.insert(directory_of(files[i]->target_path()));
  for (const std::string& dir : directories) platform::sync_directory(dir);
}

}  // namespace

void commit_together(const std::vector<AtomicFile*>& files) {
  size_t renamed = 0;
  try {
    // A directory in a file's place would stop the set midway: found first.
    std::error_code ec;
    for (AtomicFile* f : files)
      if (std::filesystem::is_directory(
              std::filesystem::symlink_status(platform::path_from_utf8(f->target_path()), ec)))
        f->fail("a directory is in its place");
    // Each rename is made durable by one sync of its directory after the
    // last: a sync per file would wait for the disk once per file.
    for (; renamed < files.size(); ++renamed) files[renamed]->rename_into_place_unsynced();
  } catch (const Error& e) {
    for (AtomicFile* f : files) f->discard();
    sync_directories(files, renamed);  // the files already new stay so
    if (renamed == 0) throw Error(e.kind(), std::string(e.what()) + "; no file was replaced");
    throw Error(e.kind(), std::string(e.what()) + "; the new files: " + listed(files, 0, renamed) +
                              "; as before: " + listed(files, renamed, files.size()));
  }
  sync_directories(files, files.size());
}

void OutputSet::add(AtomicFile* file) {
  if (file) files_.push_back(file);
}

bool OutputSet::retire(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(platform::path_from_utf8(path), ec)) return false;
  retired_.push_back(path);
  return true;
}

void OutputSet::commit() {
  commit_together(files_);
  // Gone already or not removable: the run's files are in place either way.
  std::error_code ec;
  for (const std::string& path : retired_)
    std::filesystem::remove(platform::path_from_utf8(path), ec);
}

}  // namespace sim
