"""results.csv as the program writes its files: whole or not at all.

The file is made as a temporary beside its name when the sweep begins, so
that a directory that cannot take it (read-only, full, no directory at all,
a results.csv that is no regular file) is refused before any point runs; its
header is written and synced then. commit() writes the table, syncs it,
renames it into place and syncs the directory; abandon() removes it.
"""

import os
import stat
import tempfile


class ResultsFile:
    def __init__(self, path, header):
        self.path = path
        self.directory = os.path.dirname(path) or "."
        try:
            if not stat.S_ISREG(os.stat(path).st_mode):
                raise IsADirectoryError(f"{path} exists and is not a regular file") if os.path.isdir(path) \
                    else OSError(f"{path} exists and is not a regular file")
        except FileNotFoundError:
            pass
        handle, self.temporary = tempfile.mkstemp(prefix=".results-", suffix=".csv", dir=self.directory)
        self.file = os.fdopen(handle, "w", newline="")
        try:
            self.file.write(",".join(header) + "\n")
            self.file.flush()
            os.fsync(self.file.fileno())
        except BaseException:
            self.abandon()
            raise

    def commit(self, table):
        try:
            self.file.seek(0)
            self.file.truncate()
            # Floats as Python writes them: the shortest text that reads back
            # exactly; NaN as nan, as --q0 takes it.
            table.to_csv(self.file, index=False, na_rep="nan")
            self.file.flush()
            os.fsync(self.file.fileno())
            self.file.close()
            os.chmod(self.temporary, 0o666 & ~_umask())
            os.replace(self.temporary, self.path)
        except BaseException:
            self.abandon()
            raise
        descriptor = os.open(self.directory, os.O_RDONLY | os.O_DIRECTORY)
        try:
            os.fsync(descriptor)
        finally:
            os.close(descriptor)

    def abandon(self):
        if not self.file.closed:
            self.file.close()
        if os.path.lexists(self.temporary):
            os.unlink(self.temporary)


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask
