// The uninstaller program: the "/Close" wait of the deferred removal, the program start, and the
// removal, silent or through the wizard's pages.
#include <windows.h>

#include <memory>
#include <string>

#include "Appsetupiniutil.h"
#include "Guiapplication.h"
#include "Securityutil.h"
#include "Setupprocessutil.h"
#include "Setuprebootactionutil.h"
#include "Setupwide.h"
#include "Textformatutil.h"
#include "Uninstallpageutil.h"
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

// The silent removal: no window, the failing step's code as the exit code.
int removeSilently() {
  if (!createLanguageTables()) return int(kErrorNoLanguageTables);
  restoreLanguage();
  const uint32_t result = UninstallProduct();
  if (result != 0) return int(result);
  // Without the batch file the uninstaller and its folder stay: a deployment tool must not read that
  // as a complete removal.
  return int(RunRemovalBatch());
}

// The wizard: its pages run the removal; the program ends when its window closes, with 0 once the
// removal is done (the batch file's error when that could not be written or started) and 1223 when
// the window closed before (No, or closed during the question).
int runWizard() {
  Application& app = application();
  std::unique_ptr<TFormSetup> form;
  clUninstallWizard* wizard = nullptr;
  bool started = false;
  setFrameMessagePump([] { application().processMessages(); });
  const int code = app.run([&] {
    form = std::make_unique<TFormSetup>();
    auto list = std::make_unique<clUninstallWizard>();
    list->frame.form = form.get();
    wizard = list.get();
    form->pageList = std::move(list);
    app.setMainForm(form.get());
    started = wizard->Run();
    if (!started) {
      app.terminate();
      return;
    }
    form->show();
  });
  const bool removed = started && wizard->activePage == wizard->uninstallFinal;
  // Without its batch file the uninstaller and its folder stay: not a complete removal.
  const uint32_t removalError = removed ? wizard->removalError : 0;
  app.setMainForm(nullptr);
  form.reset();
  if (code != 0) return code;
  if (removed) return int(removalError);
  return started ? int(kErrorCancelled) : int(kErrorNoLanguageTables);
}

int runUninstaller() {
  loadWindowsVersion();
  SetErrorMode(SEM_FAILCRITICALERRORS);
  enablePrivileges();
  return silentMode ? removeSilently() : runWizard();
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
