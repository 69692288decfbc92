// The installer program: the program start, the silent installation with its exit code, and the
// wizard.
#include <windows.h>

#include <memory>
#include <string>

#include "Guiapplication.h"
#include "Installpageutil.h"
#include "Installprocessutil.h"
#include "Licenseutil.h"
#include "Msgdialogutil.h"
#include "Securityutil.h"
#include "Setuppageutil.h"
#include "Setupprocessutil.h"
#include "Setupwide.h"
#include "Textformatutil.h"
#include "Winfuncutil.h"
#include "Winmsglistutil.h"
#include "Winversionutil.h"

namespace {

InstallRoutines programRoutines() {
  InstallRoutines r;
  r.environment = [] { return classifyEnvironment(loadWindowsVersion()); };
  r.installFolder = [] { return u16Of(InstallFolder()); };
  r.askReplaceVersion = [] {
    return AskReplaceVersion([](std::u16string_view text) { return AskYesNo(std::u16string(text).c_str()); });
  };
  r.installProduct = [](bool desktop, bool* restart) { return InstallProduct(desktop, false, restart); };
  r.requestCancel = [] { cancelRequested = true; };
  return r;
}

// The wizard; its exit code is 0 once the installation is done, else 1223 (quit) or why it could not
// start.
int runWizard() {
  Application& app = application();
  setFrameMessagePump([] { application().processMessages(); });
  auto form = std::make_unique<TFormSetup>();
  auto list = std::make_unique<clInstallPageList>(programRoutines());
  clInstallPageList* pages = list.get();
  list->frame.form = form.get();
  form->pageList = std::move(list);
  // The routine's progress goes to the frame's bar; SetProgress runs the waiting messages.
  setProgressSink([pages](int percent) {
    if (TclStdProgressBar* bar = pages->ProgressBar()) bar->SetPosition(float(percent));
  });
  app.setMainForm(form.get());
  bool started = false;
  bool installed = false;
  const int code = app.run([&] {
    started = pages->Run();
    if (!started) {
      app.terminate();
      return;
    }
    form->show();
  });
  if (pages->activePage == pages->finalPage) installed = true;
  setProgressSink(nullptr);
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
