// Child processes on Windows: CreateProcessW with the input and the messages
// through anonymous pipes and the output to NUL, in a process group of its own
// (Ctrl+C reaches the run, not the child). The messages pipe is made large and
// drained before each part of the input is written, so that a child that
// writes messages while it reads never waits on us. The members that hold a
// descriptor on POSIX systems hold a handle here (kernel handles fit in 32
// bits).
#include "platform/child_process.h"
#include "platform/path_text.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace platform {

namespace {

constexpr std::size_t kMaxMessages = 16384;
constexpr DWORD kMessagesPipeBytes = 1 << 20;
constexpr std::size_t kInputPart = 16384;

HANDLE handle_of(int value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }
int value_of(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

void close_handle(int* value) {
  if (*value >= 0) CloseHandle(handle_of(*value));
  *value = -1;
}

// The system's message in its own language, as UTF-8 like every message (a
// path's conversion of UTF-16 text).
std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message =
      n > 0 ? utf8_from_path(std::wstring(text, n)) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

}  // namespace

ChildProcess::~ChildProcess() {
  close_input();
  close_handle(&messages_);
  if (pid_ >= 0) {
    TerminateProcess(handle_of(pid_), 1);
    WaitForSingleObject(handle_of(pid_), INFINITE);
    close_handle(&pid_);
  }
}

bool ChildProcess::start(const char* program, const std::string& dir) {
  const std::wstring name = path_from_utf8(program).wstring();
  wchar_t found[MAX_PATH];
  if (SearchPathW(nullptr, name.c_str(), L".exe", MAX_PATH, found, nullptr) == 0) {
    outcome_.not_found = true;
    outcome_.error = std::string(program) + " is not in PATH";
    return false;
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE input_ours = nullptr, input_theirs = nullptr;
  HANDLE messages_ours = nullptr, messages_theirs = nullptr;
  if (!CreatePipe(&input_theirs, &input_ours, &inherit, 0)) {
    outcome_.error = system_message(GetLastError());
    return false;
  }
  if (!CreatePipe(&messages_ours, &messages_theirs, &inherit, kMessagesPipeBytes)) {
    outcome_.error = system_message(GetLastError());
    CloseHandle(input_ours);
    CloseHandle(input_theirs);
    return false;
  }
  SetHandleInformation(input_ours, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(messages_ours, HANDLE_FLAG_INHERIT, 0);
  input_ = value_of(input_ours);
  messages_ = value_of(messages_ours);
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input_theirs;
  startup.hStdOutput = nothing;
  startup.hStdError = messages_theirs;
  PROCESS_INFORMATION child{};
  std::wstring command = L"\"" + std::wstring(found) + L"\"";
  const std::wstring folder = path_from_utf8(dir).wstring();
  const BOOL started = CreateProcessW(found, command.data(), nullptr, nullptr, TRUE,
                                      CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW, nullptr,
                                      folder.empty() ? nullptr : folder.c_str(), &startup, &child);
  const DWORD error = GetLastError();
  CloseHandle(input_theirs);
  CloseHandle(messages_theirs);
  if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
  if (!started) {
    outcome_.not_found = error == ERROR_FILE_NOT_FOUND;
    outcome_.error = system_message(error);
    close_input();
    close_handle(&messages_);
    return false;
  }
  CloseHandle(child.hThread);
  pid_ = value_of(child.hProcess);
  outcome_.started = true;
  return true;
}

void ChildProcess::close_input() { close_handle(&input_); }

// Reads what is there (or, `until_end`, everything up to the end of the
// messages); keeps the first 16 KiB.
void ChildProcess::read_messages(bool until_end) {
  char buffer[4096];
  while (messages_ >= 0) {
    DWORD available = 0;
    if (!until_end &&
        (!PeekNamedPipe(handle_of(messages_), nullptr, 0, nullptr, &available, nullptr) ||
         available == 0))
      return;
    DWORD n = 0;
    if (!ReadFile(handle_of(messages_), buffer, sizeof buffer, &n, nullptr) || n == 0) {
      close_handle(&messages_);
      return;
    }
    if (outcome_.messages.size() < kMaxMessages) outcome_.messages.append(buffer, n);
  }
}

bool ChildProcess::send(const std::string& text) {
  std::size_t sent = 0;
  while (input_ok_ && input_ >= 0 && sent < text.size()) {
    read_messages(false);
    const DWORD part = static_cast<DWORD>(std::min(kInputPart, text.size() - sent));
    DWORD n = 0;
    // A child that has exited breaks the pipe: the write fails, nothing ends us.
    if (!WriteFile(handle_of(input_), text.data() + sent, part, &n, nullptr) || n == 0) {
      input_ok_ = false;
      break;
    }
    sent += n;
  }
  return input_ok_ && input_ >= 0;
}

const ChildOutcome& ChildProcess::finish() {
  if (pid_ < 0) return outcome_;
  close_input();
  read_messages(true);
  WaitForSingleObject(handle_of(pid_), INFINITE);
  DWORD status = 1;
  const bool exited = GetExitCodeProcess(handle_of(pid_), &status) != 0;
  close_handle(&pid_);
  outcome_.succeeded = exited && status == 0 && input_ok_;
  return outcome_;
}

}  // namespace platform
