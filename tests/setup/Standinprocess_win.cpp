#include <string>

#include "Standinprocess.h"

// The two levels let STANDIN_PATH expand to its string literal before L is pasted onto it.
#define STANDIN_WIDEN2(x) L##x
#define STANDIN_WIDEN(x) STANDIN_WIDEN2(x)
#define STANDIN_WIDE STANDIN_WIDEN(STANDIN_PATH)

StandinProcess::StandinProcess(const wchar_t* mode, const wchar_t* title, const wchar_t* lifetimeMs) {
  std::wstring program = L"Z:" STANDIN_WIDE;
  for (wchar_t& c : program) {
    if (c == L'/') c = L'\\';
  }
  // The stand-in creates this file once its window is there, so the test does not race its start.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring ready = std::wstring(temp) + L"standin-ready";
  DeleteFileW(ready.c_str());
  // The child takes a copy of the environment when it is created, so the variable is set just
  // before CreateProcessW and cleared right after.
  SetEnvironmentVariableW(L"VELMORA_STANDIN_READY", ready.c_str());
  std::wstring line = L"\"" + program + L"\" \"" + title + L"\" " + lifetimeMs + L" " + mode;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  started_ = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process_) != 0;
  SetEnvironmentVariableW(L"VELMORA_STANDIN_READY", nullptr);
  // This polls at most 300 times at 100 ms, about 30 seconds, and then goes on without reporting a
  // timeout.
  for (int i = 0; started_ && i < 300 && GetFileAttributesW(ready.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
    Sleep(100);
  DeleteFileW(ready.c_str());
}

void StandinProcess::end() {
  if (!started_) return;
  // The flag is cleared first, so a second end(), for example from the destructor, returns early
  // and does not close the handles twice.
  started_ = false;
  TerminateProcess(process_.hProcess, 0);
  WaitForSingleObject(process_.hProcess, 5000);
  CloseHandle(process_.hProcess);
  CloseHandle(process_.hThread);
}
