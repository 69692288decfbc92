// The uninstaller's three pages (the question, the removal's progress, the end) and the page list
// that makes them.
#pragma once

#include <cstdint>
#include <functional>

#include "Guicontrols.h"
#include "Setuppageutil.h"

class clPageUninstallStart : public clCustomPage {
 public:
  bool Create() override;
  void Show() override;
  void Hide() override;
  void UpdateTexts() override;

  Label* questionLabel = nullptr;
  Image* brandLogo = nullptr;
};

class clPageUninstallProgress : public clCustomPage {
 public:
  bool Create() override;
  void Show() override;
  void Hide() override;
  void UpdateTexts() override;
};

class clPageUninstallFinal : public clCustomPage {
 public:
  void Show() override;
  void Hide() override;
  void UpdateTexts() override;

  uint8_t restartRequired = 0;
};

class clUninstallWizard : public clUninstallPageList {
 public:
  clUninstallWizard();
  bool CreatePages() override;
  void WindowClosing() override;

  // The removal and the deferred removal of the uninstaller itself; tests put their own in place.
  std::function<uint32_t(bool* restartRequired)> uninstall;
  std::function<uint32_t()> removeAfterwards;
  // Starts removeAfterwards once, by Done or by closing the window on the final page.
  void StartRemovalOfItself();
  bool removalStarted = false;
  // removeAfterwards' result: not 0 when the uninstaller and its folder stay.
  uint32_t removalError = 0;

  clPageUninstallStart* uninstallStart = nullptr;
  clPageUninstallProgress* uninstallProgress = nullptr;
  clPageUninstallFinal* uninstallFinal = nullptr;
};
