// The installer's wizard: its page list and five pages (start with language and licence acceptance,
// options, licence, progress running the installation, final).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Guicontrols.h"
#include "Guinative.h"
#include "Installcomponentutil.h"
#include "Setuppageutil.h"
#include "Setupprocessutil.h"
#include "Tclcheckbutton.h"

// What the installer's pages ask of the system; the program gives the real routines, tests their own.
struct InstallRoutines {
  std::function<EnvironmentVerdict()> environment;
  std::function<std::u16string()> installFolder;
  // True to go on: no newer installation, or the user agreed to replace it.
  std::function<bool()> askReplaceVersion;
  // 0, 1223 when cancelled, else the failing step's error code.
  std::function<uint32_t(bool desktopShortcut, bool* restartRequired)> installProduct;
  std::function<void()> requestCancel;
  // The agreement in the current language (byte-order mark or not); the program's own resources when
  // not given.
  std::function<std::u16string()> licenceText;
};

class clInstallPageList;

class clPageInstallStart : public clCustomPage {
 public:
  bool Create() override;
  void Show() override;
  void Hide() override;
  void UpdateTexts() override;
  virtual void OpenLicence();
  virtual void AskQuit();
  virtual void GoInstall();
  void GoOptions();
  void UpdateInstall();
  void ApplyLanguage();

  Label* languageLabel = nullptr;
  ComboBox* languageCombo = nullptr;
  TclCheckButton* acceptCheck = nullptr;
  Label* licenceLink = nullptr;
  Image* brandLogo = nullptr;

 private:
  void placeCombo();
  clInstallPageList* list() const;
};

class clPageInstallOptions : public clCustomPage {
 public:
  bool Create() override;
  void Show() override;
  void Hide() override;
  void UpdateTexts() override;

  Label* locationCaption = nullptr;
  std::unique_ptr<LocationBox> location;
  TclCheckButton* desktopCheck = nullptr;
  Label* desktopCaption = nullptr;
};

class clPageLisence : public clCustomPage {
 public:
  bool Create() override;
  void Show() override;
  void Hide() override;
  void UpdateTexts() override;

  Memo* licenceMemo = nullptr;
};

class clPageInstallProgress : public clCustomPage {
 public:
  bool Create() override;
  void Show() override;
  void Hide() override;
  void UpdateTexts() override;

 private:
  void RunInstallation();
};

class clPageInstallFinal : public clCustomPage {
 public:
  void Show() override;
  void UpdateTexts() override;
  virtual void Finish();

  uint8_t restartRequired = 0;
};

class clInstallPageList : public clSetupPageList {
 public:
  explicit clInstallPageList(InstallRoutines routines) : routines(std::move(routines)) {}

  // The supported-Windows check; it tells the user why it fails.
  virtual bool CheckEnvironment();
  bool CreatePages() override;
  bool Run() override;
  // Closing the window during the installation cancels it.
  void WindowClosing() override;

  InstallRoutines routines;
  clPageInstallStart* startPage = nullptr;
  clPageInstallOptions* optionsPage = nullptr;
  clPageLisence* licencePage = nullptr;
  clPageInstallProgress* progressPage = nullptr;
  clPageInstallFinal* finalPage = nullptr;
};

// The text a memo shows for an agreement: without its byte-order mark.
std::u16string licenceMemoText(std::u16string_view agreement);
