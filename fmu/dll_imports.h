// The import table of a Windows DLL (a PE image), read and renamed in its
// bytes. A DLL names each DLL it needs by file name alone, and Windows binds
// such a name to a DLL of that name already loaded in the process, wherever
// it came from: a second, separate copy of the FMU's host needs a name of its
// own, and the libraries that use it that name in their imports.
#pragma once

#include <string>
#include <vector>

namespace fmu {

// The DLL names in the import table of the image `bytes`, in order; false
// with why when the bytes are not a PE image or its table lies outside them.
bool dll_imports(const std::string& bytes, std::vector<std::string>* names, std::string* error);

// Renames the import of `from` (compared as Windows compares file names,
// ASCII letters in either case) to `to`, in place. `to` may not be longer than
// `from`: the name is overwritten where it lies, the rest of it zeros. False
// with why when the image does not import `from` or cannot be read.
bool rename_dll_import(std::string* bytes, const std::string& from, const std::string& to,
                       std::string* error);

}  // namespace fmu
