// The removal batch file on Windows: written new in the system code page, started hidden.
#include <windows.h>

#include "Fileutil.h"
#include "Setupprocessutil.h"
#include "Setuprebootactionutil.h"
#include "Shellfolderutil.h"
#include "Widetextutil.h"

namespace {

// The path in the system code page; false when a character has no exact form there (a "?" in its
// place is a wildcard to "del").
bool exactSpelling(const std::wstring& path, std::string* out) {
  return !path.empty() && fromWide(path, out, kSystemCodePage);
}

// The short (8.3) form of an existing path, which the system gives in plain letters where the volume
// keeps short names; empty when there is none.
std::wstring shortPath(const std::wstring& path) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

// The path as the batch file can spell it: as it is, else in its short form, else (for a file not
// made yet) its folder's short form and its own name.
bool batchSpelling(const std::wstring& path, std::string* out) {
  if (exactSpelling(path, out)) return true;
  if (exactSpelling(shortPath(path), out)) return true;
  const size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return false;
  const std::wstring folder = shortPath(path.substr(0, slash));
  return !folder.empty() && exactSpelling(folder + path.substr(slash), out);
}

// "del" passes over a read-only, hidden or system file and "rd" refuses a read-only folder: the
// uninstaller and its folder would stay after a removal that reported success. A link is left as it is.
void clearBlockingAttributes(const std::wstring& path, DWORD blocking) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (attributes & blocking) == 0) {
    return;
  }
  const DWORD kept = attributes & ~(blocking | FILE_ATTRIBUTE_DIRECTORY);  // not one that can be set
  SetFileAttributesW(path.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

uint32_t WriteRemovalBatch(const std::wstring& path) {
  std::wstring folder = InstallFolder();
  // Without an entry naming its folder (run again after its batch file failed, the entry already
  // gone), the uninstaller removes itself where it is, not a default folder's uninstaller.
  if (!installFolderFromEntry()) {
    const std::wstring own = ownUninstallerFolder();
    if (!own.empty()) folder = own;
  }
  if (folder.empty() || path.empty()) return ERROR_PATH_NOT_FOUND;
  clearBlockingAttributes(folder + L"\\Uninstall.exe",
                          FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  clearBlockingAttributes(folder, FILE_ATTRIBUTE_READONLY);
  std::string uninstaller, installFolder, batch;
  if (!batchSpelling(folder + L"\\Uninstall.exe", &uninstaller) || !batchSpelling(folder, &installFolder) ||
      !batchSpelling(path, &batch)) {
    return ERROR_NO_UNICODE_TRANSLATION;
  }
  const std::string text = removalBatchText(uninstaller, installFolder, batch);
  // Anyone may create files beside it: whatever is there goes, and the file is made new, so nobody
  // else owns or can rewrite the lines the elevated interpreter reads.
  return createNewFileW(path.c_str(), text.data(), uint32_t(text.size()));
}

uint32_t RunRemovalBatch() {
  const std::wstring path = removalBatchPath();
  if (uint32_t error = WriteRemovalBatch(path)) return error;
  // The system's own command interpreter, named by its full path: the .bat association (which the
  // elevated account's own classes may override) and the search path play no part.
  wchar_t system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  uint32_t error = 0;
  if (length == 0 || length >= MAX_PATH) {
    error = GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND;
  } else {
    const std::wstring interpreter = std::wstring(system) + L"\\cmd.exe";
    std::wstring command = L"\"" + interpreter + L"\" /c \"\"" + path + L"\"\"";
    const std::wstring working = path.substr(0, path.rfind(L'\\') + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                       nullptr, working.c_str(), &startup, &process)) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      return 0;
    }
    error = GetLastError() ? GetLastError() : ERROR_FILE_NOT_FOUND;
  }
  // Not started: a batch left there would hold up every later installation's wait for it.
  DeleteFileW(path.c_str());
  return error;
}
