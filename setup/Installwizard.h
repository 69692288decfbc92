// The installer's wizard wired to the real routines (Windows): what Install.exe shows.
#pragma once

#include "Installpageutil.h"
#include "Setuppageutil.h"

// The routines of this system: Windows check, install folder, replace question, installation, cancel.
InstallRoutines installerRoutines();

// A page list for form with the real routines; the routine's progress goes to the frame's bar and
// waiting window messages run at each step. Run is the caller's next step.
clInstallPageList* createInstallWizard(TFormSetup& form);
// Undoes what createInstallWizard set up outside the form (before the form goes).
void releaseInstallWizard();
