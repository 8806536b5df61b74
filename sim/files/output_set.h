// Several finished files renamed into place as one set: a directory in the
// place of any of them stops the set before the first rename; a rename that
// fails midway says which files are the new ones and which are as before.
// Their directories are synced once, after the last rename. A file written
// straight into a device (AtomicFile::streams) has nothing to rename.
#pragma once

#include <vector>

#include "sim/files/atomic_file.h"

namespace sim {

// Renames each finished file (AtomicFile::finish) into place, in order.
// Throws the I/O error of the failing file, followed by "; the new files: A,
// B; as before: C, D" when some were renamed already, or "; no file was
// replaced" when none was; every file not renamed is removed.
void commit_together(const std::vector<AtomicFile*>& files);

}  // namespace sim
