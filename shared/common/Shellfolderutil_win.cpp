/*
 * Resolves shell folder numbers to paths through the run-time-bound SHGetFolderPath wrappers, in
 * single-byte and UTF-16 forms, and sends folder-change notifications to the shell. The all-users
 * variants try the common folder first and fall back to the user's own. UTF-16 paths are kept only
 * when they begin as a drive root or a network share, so every failure comes back as an empty
 * string.
 */
#include <windows.h>

#include "Shellfolderutil.h"
// windows.h first: shlobj.h needs its types.
#include <shlobj.h>

#include "Winfuncutil.h"
#include "Winversionutil.h"

namespace {

// The all-users folder on the NT family; the user's own where that is missing or fails.
std::string commonOrOwn(int common, int own) {
  // Off the NT family the common folder is not asked for at all; the user's own folder is the
  // answer.
  if (isNtFamily()) {
    std::string path = shellFolderPath(common);
    if (!path.empty()) return path;
  }
  return shellFolderPath(own);
}

std::wstring commonOrOwnW(int common, int own) {
  if (isNtFamily()) {
    std::wstring path = shellFolderPathW(common);
    if (!path.empty()) return path;
  }
  return shellFolderPathW(own);
}

bool isLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

bool isAbsoluteFolderPath(const std::wstring& path) {
  // Example: "C:\Users" passes here. "C:foo" is drive-relative and fails on its third character;
  // it then also fails the share test, because its first character is not a separator.
  if (path.size() >= 3 && isLetter(path[0]) && path[1] == L':' && isSeparator(path[2])) return true;
  // "\\server\share": two separators, then a server name.
  return path.size() >= 5 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2]);
}

std::string shellFolderPath(int folder) {
  char path[MAX_PATH] = {};
  if (shGetFolderPathA(folder, path) != S_OK) return {};
  return path;
}

std::wstring shellFolderPathW(int folder) {
  wchar_t path[MAX_PATH] = {};
  if (shGetFolderPathW(folder, path) != S_OK) return {};
  // Forces a terminator into the last slot, so the string built next always stops inside the
  // buffer.
  path[MAX_PATH - 1] = 0;
  std::wstring result(path);
  return isAbsoluteFolderPath(result) ? result : std::wstring();
}

std::string desktopFolder() { return shellFolderPath(CSIDL_DESKTOP); }
std::string commonDesktopFolder() { return commonOrOwn(CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOP); }
std::string programsFolder() { return commonOrOwn(CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS); }
std::string commonStartupFolder() { return commonOrOwn(CSIDL_COMMON_STARTUP, CSIDL_STARTUP); }
std::string programFilesFolder() { return shellFolderPath(CSIDL_PROGRAM_FILES); }

std::wstring desktopFolderW() { return shellFolderPathW(CSIDL_DESKTOP); }
std::wstring commonDesktopFolderW() { return commonOrOwnW(CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOP); }
std::wstring programsFolderW() { return commonOrOwnW(CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS); }
std::wstring commonStartupFolderW() { return commonOrOwnW(CSIDL_COMMON_STARTUP, CSIDL_STARTUP); }
std::wstring programFilesFolderW() { return shellFolderPathW(CSIDL_PROGRAM_FILES); }
std::wstring commonAppDataFolderW() { return shellFolderPathW(CSIDL_COMMON_APPDATA); }

void notifyFolderChanged(const wchar_t* path) {
  // Uses the SHChangeNotify that shell32 or shfolder exports when one was bound, else the
  // statically imported one.
  shChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW | SHCNF_FLUSHNOWAIT, path, nullptr);
}
