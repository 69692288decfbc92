// The removal batch file on Windows: written new in the system code page, started hidden.
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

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

}  // namespace

uint32_t WriteRemovalBatch(const std::wstring& path) {
  const std::wstring folder = InstallFolder();
  if (folder.empty() || path.empty()) return ERROR_PATH_NOT_FOUND;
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
  const std::wstring working = path.substr(0, path.rfind(L'\\') + 1);
  const HINSTANCE started = ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, working.c_str(), SW_HIDE);
  return reinterpret_cast<INT_PTR>(started) > 32
             ? 0
             : uint32_t(GetLastError() ? GetLastError() : ERROR_FILE_NOT_FOUND);
}
