// The process services on Windows: install folder, closing the eraser, progress, errors, instances.
#include <windows.h>

#include "Fileutil.h"
#include "Guiapplication.h"
#include "Regutil.h"
#include "Setupprocessutil.h"
#include "Setupwide.h"
#include "Shellfolderutil.h"
#include "Textformatutil.h"
#include "Winmsglistutil.h"

bool cancelRequested = false;
bool silentMode = false;
uint32_t silentCloseWaitMs = 60000;

namespace {

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";

std::wstring gInstallFolder;
bool gInstallFolderFromEntry = false;
ProgressSink gProgressSink;

// How long a program may still run once its window is gone before the caller goes on (and a file
// still in use then fails with its own error).
constexpr DWORD kProcessEndWaitMs = 10000;

// The process behind a window, to wait for: a window goes before its process does, and Windows keeps
// a running program's file (and its folder) until the process has really ended.
HANDLE processOfWindow(void* window) {
  DWORD id = 0;
  GetWindowThreadProcessId(static_cast<HWND>(window), &id);
  return id == 0 ? nullptr : OpenProcess(SYNCHRONIZE, FALSE, id);
}

void keepProcess(HANDLE* kept, HANDLE process) {
  if (process == nullptr) return;
  if (*kept != nullptr) CloseHandle(*kept);
  *kept = process;
}

std::wstring upperCase(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(text.data(), DWORD(text.size()));
  return text;
}

// The Windows folder or one below it: no earlier installation of ours, and its files (an
// "Uninstall.exe" of someone else's) are not ours to replace or delete.
bool inWindowsFolder(const std::wstring& folder) {
  wchar_t windows[MAX_PATH] = {};
  const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return true;  // unknown: nothing is taken on trust
  std::wstring root = upperCase(std::wstring(windows, length));
  if (root.back() == L'\\') root.pop_back();
  const std::wstring candidate = upperCase(folder);
  return candidate.compare(0, root.size(), root) == 0 &&
         (candidate.size() == root.size() || candidate[root.size()] == L'\\');
}

// A folder every program shares: files of others lie directly in it.
bool sharedSystemFolder(const std::wstring& folder) {
  const std::wstring candidate = upperCase(folder);
  for (const std::wstring& shared : {programFilesFolderW(), commonAppDataFolderW()}) {
    if (!shared.empty() && upperCase(shared) == candidate) return true;
  }
  return false;
}

// The folder of an earlier installation a value names, unless it is the Windows folder or below it,
// or the program files or all-users application data folder itself.
std::wstring usableFolder(const std::wstring& uninstallerPath) {
  std::wstring folder = wideOf(folderOfUninstallString(u16Of(uninstallerPath)));
  return folder.empty() || inWindowsFolder(folder) || sharedSystemFolder(folder) ? std::wstring() : folder;
}

}  // namespace

const std::wstring& InstallFolder() {
  if (!gInstallFolder.empty()) return gInstallFolder;
  const std::wstring stored =
      readStringValueW(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString", nullptr, RegView::view32);
  gInstallFolder = usableFolder(stored);
  gInstallFolderFromEntry = !gInstallFolder.empty();
  if (gInstallFolder.empty()) {
    const std::wstring programFiles = programFilesFolderW();
    if (!programFiles.empty()) gInstallFolder = programFiles + L"\\Velmora";
  }
  return gInstallFolder;
}

void resetInstallFolder() { gInstallFolder.clear(); }

bool installFolderFromEntry() { return gInstallFolderFromEntry; }

// The folder of this program's file when that file is an "Uninstall.exe": the folder its batch file
// is to delete.
std::wstring ownUninstallerFolder() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  const size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos || upperCase(path.substr(slash + 1)) != L"UNINSTALL.EXE") return {};
  return usableFolder(path);
}

void setProgressSink(ProgressSink sink) { gProgressSink = std::move(sink); }

void SetProgress(int percent) {
  if (!gProgressSink) return;
  gProgressSink(percent);
  application().processMessages();
}

uint32_t CloseRunningCopy(std::u16string_view title, int base, int span) {
  int step = 0;
  HANDLE process = nullptr;
  void* shown = nullptr;
  const DWORD start = GetTickCount();
  while (!cancelRequested) {
    // Nobody can press Cancel in a silent run: one that waited for ever would hang a deployment.
    if (silentMode && GetTickCount() - start >= silentCloseWaitMs) {
      if (process != nullptr) CloseHandle(process);
      return ERROR_SHARING_VIOLATION;
    }
    void* window = findApplicationWindow(title);
    if (window == nullptr) {
      for (DWORD waited = 0; process != nullptr && waited < kProcessEndWaitMs && !cancelRequested;
           waited += 50) {
        if (WaitForSingleObject(process, 50) != WAIT_TIMEOUT) break;
        application().processMessages();
      }
      if (process != nullptr) CloseHandle(process);
      if (cancelRequested) return kErrorCancelled;
      SetProgress(base + span);
      return 0;
    }
    keepProcess(&process, processOfWindow(window));
    // Shown once, so the user sees what is being closed; raised every second, it would cover the
    // wizard and its Cancel.
    if (window != shown) bringApplicationToFront(window);
    shown = window;
    requestApplicationClose(window);
    for (int i = 0; i < 20; ++i) {
      application().processMessages();
      Sleep(50);
    }
    SetProgress(base + step);
    if (step < span) ++step;
  }
  if (process != nullptr) CloseHandle(process);
  return kErrorCancelled;
}

void showStepError(uint32_t error) {
  if (error == 0 || error == kErrorCancelled || silentMode) return;
  std::u16string text;
  if (error <= 0x7FFFFFFFu) {
    if (const char16_t* own = lookupText(int32_t(error))) text = own;
  }
  if (text.empty()) text = systemMessageText(0, error, nullptr);
  if (text.empty()) text = u"Error " + utf16FromUtf8(std::to_string(error));
  MessageBoxW(nullptr, wideOf(text).c_str(), wideOf(application().title()).c_str(), MB_OK | MB_ICONERROR);
}

std::u16string programArguments() { return commandLineArguments(u16Of(GetCommandLineW())); }

bool anotherInstanceRuns(std::u16string_view title, std::u16string_view arguments) {
  silentMode = isSilentOption(arguments);
  if (void* other = findApplicationWindow(title)) {
    bringApplicationToFront(other);
    return true;
  }
  application().setTitle(title);
  application().windowHandle();
  return false;
}

std::wstring removalBatchPath() {
  const std::wstring common = commonAppDataFolderW();
  return common.empty() ? common : common + L"\\Velmora Delete Files.bat";
}

uint32_t waitForPendingRemoval(uint32_t timeoutMs) {
  const std::wstring batch = removalBatchPath();
  if (batch.empty()) return 0;
  // Only a file is a batch the interpreter can be running; a folder there is nobody's removal.
  const auto batchFile = [&batch] {
    const DWORD attributes = GetFileAttributesW(batch.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  };
  for (uint32_t waited = 0; batchFile() && waited < timeoutMs; waited += 100) {
    if (cancelRequested) return kErrorCancelled;
    application().processMessages();
    Sleep(100);
  }
  // Stuck, or put there by somebody else: the interpreter stops at the next line it cannot read.
  return batchFile() ? removeFileForceW(batch.c_str()) : 0;
}

void waitForUninstallerToEnd() {
  // The batch deletes the uninstaller's file next, which Windows refuses until its process has ended.
  HANDLE process = nullptr;
  while (void* window = findApplicationWindow(kUninstallTitle)) {
    keepProcess(&process, processOfWindow(window));
    Sleep(30);
  }
  if (process == nullptr) return;
  WaitForSingleObject(process, kProcessEndWaitMs);
  CloseHandle(process);
}
