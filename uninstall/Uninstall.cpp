// The uninstaller program: the "/Close" wait of the deferred removal, the program start, the removal
// (silent or after one question) and its exit code.
#include <windows.h>

#include <string>

#include "Appsetupiniutil.h"
#include "Guiapplication.h"
#include "Securityutil.h"
#include "Setupprocessutil.h"
#include "Setuprebootactionutil.h"
#include "Setupwide.h"
#include "Textformatutil.h"
#include "Uninstallprocessutil.h"
#include "Winfuncutil.h"
#include "Winmsglistutil.h"
#include "Winversionutil.h"

namespace {

// The language the installer stored (read only from a folder that is really ours).
void restoreLanguage() {
  const std::string code = readLanguageSetting();
  if (!code.empty()) selectLanguageByCode(code.c_str());
}

bool askToUninstall() {
  const char16_t* text = formatProductText(lookupText(20041), u"Velmora");
  if (text == nullptr) return true;
  return MessageBoxW(nullptr, wideOf(text).c_str(), wideOf(application().title()).c_str(),
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int runUninstaller() {
  loadWindowsVersion();
  SetErrorMode(SEM_FAILCRITICALERRORS);
  enablePrivileges();
  if (!createLanguageTables()) {
    if (!silentMode) {
      MessageBoxW(nullptr, L"Allocated memory fail !", wideOf(application().title()).c_str(),
                  MB_OK | MB_ICONERROR);
    }
    return int(kErrorNoLanguageTables);
  }
  restoreLanguage();
  if (!silentMode && !askToUninstall()) return int(kErrorCancelled);
  const uint32_t result = UninstallProduct();
  if (result != 0) {
    showStepError(result);
    return int(result);
  }
  if (!silentMode) {
    if (const char16_t* done = lookupText(20027)) {
      MessageBoxW(nullptr, wideOf(done).c_str(), wideOf(application().title()).c_str(),
                  MB_OK | MB_ICONINFORMATION);
    }
  }
  // When the batch file cannot be written or started, the uninstaller and its folder stay.
  RunRemovalBatch();
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  restrictDllSearch();
  const std::u16string arguments = programArguments();
  // The deferred removal's first line: wait until the uninstaller that wrote it has ended.
  if (isCloseOption(arguments)) {
    waitForUninstallerToEnd();
    return 0;
  }
  if (anotherInstanceRuns(kUninstallTitle, arguments)) return 0;
  return runUninstaller();
}
