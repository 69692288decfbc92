// The stand-in of another program's application window (a running eraser, a first uninstaller),
// started as its own process by a test and ended with it.
#pragma once

#include <windows.h>

class StandinProcess {
 public:
  // mode: "" closes when asked, "refuse" never, "refuse-window" never and shows a main window,
  // "linger" closes its window but keeps its process for a while; lifetimeMs 0: until ended.
  explicit StandinProcess(const wchar_t* mode, const wchar_t* title = L"Nuvant Velmora ",
                          const wchar_t* lifetimeMs = L"0");
  ~StandinProcess() { end(); }
  StandinProcess(const StandinProcess&) = delete;
  StandinProcess& operator=(const StandinProcess&) = delete;

  bool started() const { return started_; }
  bool ended(DWORD waitMs) const { return WaitForSingleObject(process_.hProcess, waitMs) == WAIT_OBJECT_0; }
  void end();

 private:
  bool started_ = false;
  PROCESS_INFORMATION process_ = {};
};
