// What the host's libraries show other libraries. They are built with their
// symbols hidden; the declarations between these two marks are the interface
// the model library, the engine, the faces and the tests call. A Windows DLL
// exports every function of its own (there is no list to keep), so the marks
// are empty there.
#pragma once

#if defined(_WIN32)
#define VARNHOLT_HOST_API_BEGIN
#define VARNHOLT_HOST_API_END
#else
#define VARNHOLT_HOST_API_BEGIN _Pragma("GCC visibility push(default)")
#define VARNHOLT_HOST_API_END _Pragma("GCC visibility pop")
#endif
