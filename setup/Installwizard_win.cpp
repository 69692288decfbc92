/*
 * Binds the install wizard's routines to the Windows implementations and builds its page list on a
 * form. createInstallWizard sets the frame's message pump, hands the list to the form, which then
 * owns it, and sends each reported percent to that list's progress bar. The progress sink keeps a
 * raw pointer to the list, so releaseInstallWizard must clear it before the form and its list are
 * destroyed.
 */
#include <memory>
#include <string>

#include "Guiapplication.h"
#include "Installprocessutil.h"
#include "Installwizard.h"
#include "Msgdialogutil.h"
#include "Setupprocessutil.h"
#include "Setupwide.h"
#include "Winversionutil.h"

InstallRoutines installerRoutines() {
  InstallRoutines r;
  r.environment = [] { return classifyEnvironment(loadWindowsVersion()); };
  r.installFolder = [] { return u16Of(InstallFolder()); };
  r.askReplaceVersion = [] {
    // The view is copied into a string because AskYesNo takes a zero-terminated pointer, and a
    // view need not end in a 0 unit.
    return AskReplaceVersion([](std::u16string_view text) { return AskYesNo(std::u16string(text).c_str()); });
  };
  r.installProduct = [](bool desktop, bool* restart) { return InstallProduct(desktop, false, restart); };
  r.requestCancel = [] { cancelRequested = true; };
  return r;
}

clInstallPageList* createInstallWizard(TFormSetup& form) {
  setFrameMessagePump([] { application().processMessages(); });
  auto list = std::make_unique<clInstallPageList>(installerRoutines());
  // The pointer is taken before the move, since list is empty once the form holds the object.
  clInstallPageList* pages = list.get();
  list->frame.form = &form;
  form.pageList = std::move(list);
  // SetProgress runs the waiting messages after the bar has moved.
  setProgressSink([pages](int percent) {
    if (TclStdProgressBar* bar = pages->ProgressBar()) bar->SetPosition(float(percent));
  });
  return pages;
}

void releaseInstallWizard() { setProgressSink(nullptr); }
