// The installer program: the program start, the silent installation with its exit code, and the
// wizard.
#include <windows.h>

#include <memory>
#include <string>

#include "Guiapplication.h"
#include "Installprocessutil.h"
#include "Installwizard.h"
#include "Securityutil.h"
#include "Setupprocessutil.h"
#include "Setupwide.h"
#include "Textformatutil.h"
#include "Winfuncutil.h"
#include "Winmsglistutil.h"
#include "Winversionutil.h"

namespace {

// The wizard; its exit code is 0 once the installation is done, else 1223 (quit or closed) or, when it
// could not start, 1150.
int runWizard() {
  Application& app = application();
  auto form = std::make_unique<TFormSetup>();
  clInstallPageList* pages = createInstallWizard(*form);
  app.setMainForm(form.get());
  bool started = false;
  const int code = app.run([&] {
    started = pages->Run();
    if (!started) {
      app.terminate();
      return;
    }
    form->show();
  });
  const bool installed = started && pages->activePage == pages->finalPage;
  releaseInstallWizard();
  app.setMainForm(nullptr);
  form.reset();
  if (code != 0) return code;
  if (installed) return 0;
  return started ? int(kErrorCancelled) : int(kErrorUnsupportedWindows);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Before anything loads a DLL: the downloads folder it runs from may hold planted ones.
  restrictDllSearch();
  if (anotherInstanceRuns(kInstallTitle, programArguments())) return 0;
  loadWindowsVersion();
  // Failed drive access is reported to us, not shown in a system box.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  enablePrivileges();
  if (!silentMode) return runWizard();
  // Deployment tools read only the exit code: it is the routine's result.
  if (!createLanguageTables()) return int(kErrorNoLanguageTables);
  if (!classifyEnvironment(loadWindowsVersion()).familyPassed) return int(kErrorUnsupportedWindows);
  return int(InstallProduct(true, false));
}
