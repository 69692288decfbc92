// The installer program: the program start, the silent installation and its exit code.
#include <windows.h>

#include <string>

#include "Guiapplication.h"
#include "Installprocessutil.h"
#include "Securityutil.h"
#include "Setupprocessutil.h"
#include "Setupwide.h"
#include "Textformatutil.h"
#include "Winfuncutil.h"
#include "Winmsglistutil.h"
#include "Winversionutil.h"

namespace {

void showError(std::u16string_view text) {
  MessageBoxW(nullptr, wideOf(text).c_str(), wideOf(application().title()).c_str(), MB_OK | MB_ICONERROR);
}

// The supported-Windows check; the interactive run tells the user why it stops.
bool CheckEnvironment(bool familyOnly) {
  const EnvironmentVerdict verdict = classifyEnvironment(loadWindowsVersion());
  if (familyOnly ? verdict.familyPassed : verdict.supported) return true;
  if (!silentMode) {
    const std::u16string text = environmentRefusalText(verdict);
    if (!text.empty()) showError(text);
  }
  return false;
}

int runInstaller() {
  loadWindowsVersion();
  // Failed drive access is reported to us, not shown in a system box.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  enablePrivileges();
  if (!createLanguageTables()) {
    if (!silentMode) showError(u"Allocated memory fail !");
    return int(kErrorNoLanguageTables);
  }
  if (silentMode) {
    // Deployment tools read only the exit code: it is the routine's result.
    if (!CheckEnvironment(true)) return int(kErrorUnsupportedWindows);
    return int(InstallProduct(true, false));
  }
  if (!CheckEnvironment(false)) return int(kErrorUnsupportedWindows);
  // The installer's pages are not there yet; the silent installation is.
  MessageBoxW(nullptr, L"The interactive installer is not available in this build.\nRun Install.exe /silent.",
              wideOf(application().title()).c_str(), MB_OK | MB_ICONINFORMATION);
  return int(ERROR_NOT_SUPPORTED);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything loads a DLL: the downloads folder it runs from may hold planted ones.
  restrictDllSearch();
  if (anotherInstanceRuns(kInstallTitle, programArguments())) return 0;
  return runInstaller();
}
