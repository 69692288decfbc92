// The removal routine on Windows.
#include <windows.h>

#include "Appdatafolderutil.h"
#include "Fileutil.h"
#include "Regutil.h"
#include "Setupprocessutil.h"
#include "Shellfolderutil.h"
#include "Uninstallprocessutil.h"
#include "Winmsglistutil.h"

namespace {

constexpr wchar_t kUninstallParentKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Nuvant Velmora ";
constexpr wchar_t kShortcutName[] = L"Nuvant Velmora";
constexpr wchar_t kProductName[] = L"Velmora";

// folder\name, or nothing when the shell could not name the folder.
std::wstring inFolder(const std::wstring& folder, const std::wstring& name) {
  return folder.empty() ? std::wstring() : folder + L"\\" + name;
}

// A cancel test, then the file goes; a missing file (or a folder the shell could not name) is no error.
uint32_t removeShortcut(const std::wstring& path, int percent) {
  if (cancelRequested) return kErrorCancelled;
  if (!path.empty()) {
    if (uint32_t error = removeFileForceW(path.c_str())) return error;
  }
  SetProgress(percent);
  return 0;
}

}  // namespace

// Steps run in a fixed order: the Run values, the shortcuts and Start menu folder, the program
// file, the registry keys, the data folder. Each cancel test comes before a step, and the last one
// is before the program file; after that the routine always runs to the end. Anything already
// removed stays removed when it stops early.
uint32_t UninstallProduct(bool* restartRequired) {
  if (restartRequired != nullptr) *restartRequired = false;
  // Cleared first, so that a cancel from an earlier attempt (the wizard's Yes starts again) does
  // not stop this run.
  cancelRequested = false;
  if (uint32_t error = CloseRunningCopy(kEraserTitle, 0, 5)) return error;

  if (cancelRequested) return kErrorCancelled;
  // Both registry views and both hives are tried, and their results are ignored, so a missing
  // value is no error.
  deleteValueInBothViewsW(HKEY_LOCAL_MACHINE, kRunKey, kRunValue);
  deleteValueInBothViewsW(HKEY_CURRENT_USER, kRunKey, kRunValue);
  SetProgress(30);

  // When the shell cannot name the Programs folder, this is empty and both Start menu shortcuts
  // and the folder are skipped.
  const std::wstring startMenu = inFolder(programsFolderW(), kShortcutName);
  const std::wstring link = std::wstring(kShortcutName) + L".LNK";
  if (uint32_t error = removeShortcut(inFolder(commonDesktopFolderW(), link), 40)) return error;
  if (uint32_t error = removeShortcut(inFolder(commonStartupFolderW(), link), 41)) return error;
  if (uint32_t error = removeShortcut(inFolder(startMenu, link), 42)) return error;
  if (uint32_t error = removeShortcut(inFolder(startMenu, L"Uninstall.LNK"), 43)) return error;
  if (cancelRequested) return kErrorCancelled;
  // The folder's removal result is ignored; only shortcut failures end the routine.
  if (!startMenu.empty()) removeFolderForceW(startMenu.c_str());
  SetProgress(44);
  if (cancelRequested) return kErrorCancelled;
  SetProgress(45);

  if (cancelRequested) return kErrorCancelled;
  const std::wstring& folder = InstallFolder();
  if (!folder.empty()) {
    // The only file failure returned after the shortcuts.
    if (uint32_t error = removeFileForceW((folder + L"\\Velmora.exe").c_str())) return error;
  }
  SetProgress(50);

  int percent = 60;
  SetProgress(percent);
  int tables = 0;
  // The bar moves one point per table, at most five: with three tables it shows 61, 62 and 63,
  // then jumps to 65.
  for (clMsgObject* table = firstLanguageTable(); table != nullptr && tables < 5;
       table = nextLanguageTable(table), ++tables) {
    SetProgress(++percent);
  }
  SetProgress(65);

  // Other products of the maker keep their keys: the maker's key goes only when it is empty.
  deleteKeyInBothViewsW(HKEY_LOCAL_MACHINE, L"Software\\NUVANT", kProductName);
  // Checked only in the 32-bit view.
  deleteKeyIfEmptyW(HKEY_LOCAL_MACHINE, L"Software", L"NUVANT", RegView::view32);
  SetProgress(70);
  deleteKeyInBothViewsW(HKEY_LOCAL_MACHINE, kUninstallParentKey, kProductName);
  SetProgress(80);

  // Folders a standard user made or redirected are not ours to delete in.
  const std::wstring commonAppData = commonAppDataFolderW();
  // Without an app data folder, or when it is not trusted, every data-folder deletion below is
  // skipped.
  const bool trusted = !commonAppData.empty() &&
                       appDataFolderTrusted(commonAppData, kProductName) == AppDataFolderState::trusted;
  const std::wstring maker = inFolder(commonAppData, L"NUVANT");
  const std::wstring appData = inFolder(maker, kProductName);
  if (trusted) removeFileForceW(inFolder(appData, L"Velmora.ini").c_str());
  SetProgress(85);
  SetProgress(90);
  // Child before parent: the maker's folder is tried only after the product's.
  if (trusted) removeFolderForceW(appData.c_str());
  SetProgress(91);
  if (trusted) removeFolderForceW(maker.c_str());
  SetProgress(92);
  const std::wstring desktop = commonDesktopFolderW();
  if (!desktop.empty()) notifyFolderChanged(desktop.c_str());
  SetProgress(95);
  // Always 0 here, even when a registry or data-folder deletion failed; the wizard sets 100
  // itself.
  return 0;
}
