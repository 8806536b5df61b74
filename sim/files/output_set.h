// Several finished files renamed into place as one set: a directory in the
// place of any of them stops the set before the first rename; a rename that
// fails midway says which files are the new ones and which are as before.
// Their directories are synced once, after the last rename. A file written
// straight into a device (AtomicFile::streams) has nothing to rename. A run's
// set also removes what an earlier run left that this one does not replace.
#pragma once

#include <string>
#include <vector>

#include "sim/files/atomic_file.h"

namespace sim {

// Renames each finished file (AtomicFile::finish) into place, in order.
// Throws the I/O error of the failing file, followed by "; the new files: A,
// B; as before: C, D" when some were renamed already, or "; no file was
// replaced" when none was; every file not renamed is removed.
void commit_together(const std::vector<AtomicFile*>& files);

// The files of one run, committed as one set, so that the place they go to
// tells of that run only: its finished files renamed into place together,
// then an earlier run's files that this run has none of in their place (a
// plot beside another run's trace would show that run) removed. A set that
// fails removes nothing of the earlier run's.
class OutputSet {
 public:
  // A finished file of the run, renamed in the order added (null: none).
  void add(AtomicFile* file);
  // An earlier run's file at `path`, to go once the set is in place: true
  // when a regular file is there (nothing to retire otherwise).
  bool retire(const std::string& path);
  // commit_together of the files (throws as it does), then the retired files
  // removed.
  void commit();

 private:
  std::vector<AtomicFile*> files_;
  std::vector<std::string> retired_;
};

}  // namespace sim
