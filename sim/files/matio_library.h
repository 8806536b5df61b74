// libmatio, loaded at run time rather than linked to the program: it brings
// some forty libraries with it (libhdf5 and what that links: curl, gnutls,
// krb5, ldap...), whose mapping and constructors every start of the program
// would pay, also one that writes no MAT file. It is loaded once, by the
// first MAT file read or written, or ahead of it on a worker thread
// (MatLibraryPreload). Only the MAT-file code includes this header.
#pragma once

#include <matio.h>

#include <string>

namespace sim {

// The libmatio functions the MAT-file code calls.
struct MatioFunctions {
  decltype(&::Mat_LogInitFunc) LogInitFunc;
  decltype(&::Mat_CreateVer) CreateVer;
  decltype(&::Mat_Open) Open;
  decltype(&::Mat_Close) Close;
  decltype(&::Mat_GetVersion) GetVersion;
  decltype(&::Mat_VarCreate) VarCreate;
  decltype(&::Mat_VarCreateStruct) VarCreateStruct;
  decltype(&::Mat_VarSetStructFieldByIndex) VarSetStructFieldByIndex;
  decltype(&::Mat_VarSetCell) VarSetCell;
  decltype(&::Mat_VarGetNumberOfFields) VarGetNumberOfFields;
  decltype(&::Mat_VarGetStructFieldnames) VarGetStructFieldnames;
  decltype(&::Mat_VarWrite) VarWrite;
  decltype(&::Mat_VarRead) VarRead;
  decltype(&::Mat_VarReadNext) VarReadNext;
  decltype(&::Mat_VarFree) VarFree;
};

// The library's name as the system's loader finds it (its soname).
extern const char* const kMatioLibrary;

// The functions, the library loaded on the first call (thread-safe; a call
// while a worker loads it waits for that load). Null when it cannot be loaded,
// with the reason in `why` ("the MAT-file library libmatio.so.11 cannot be
// loaded: REASON").
const MatioFunctions* matio_functions(std::string* why);

// The same, throwing that reason as an I/O error.
const MatioFunctions& matio();

}  // namespace sim
