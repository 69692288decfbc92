// The wizard frame both setup programs share: the page classes, the page list that switches between
// them, the frame every page sees (title bar, page title, step indicators, logo, three frame buttons,
// progress bar) and the services the pages use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Guicontrols.h"
#include "Guiform.h"
#include "Nuvantobjectutil.h"
#include "Stepindicatorsutil.h"
#include "Tclboxcaptionbutton.h"
#include "Tclstdprogressbar.h"

class clCustomPageList;
class clSetupPageList;

// One page of a wizard. A page only builds its own elements; the frame's belong to the page list.
class clCustomPage : public clNuvantObject {
 public:
  // Builds the page's elements.
  virtual bool Create() { return true; }
  // Shows the elements and binds the frame buttons.
  virtual void Show() {}
  // Hides the elements and unbinds what Show bound.
  virtual void Hide() {}
  // Texts and fonts of the current language.
  virtual void UpdateTexts() {}

  // The step indicator lit while this page is active; 0 for none.
  uint32_t stepNumber = 0;

  // The page list that owns the page (set by AddPage).
  clSetupPageList* pageList() const;
};

class clCustomPageList : public clNuvantObjectList {
 public:
  virtual void UpdateTexts();
  // Hides the old page and shows page. False, changing nothing, while another switch is going on.
  virtual bool SetActivePage(clCustomPage* page);

  clCustomPage* activePage = nullptr;
  uint8_t switching = 0;
};

// Appends page (the list becomes its owner), creates it and hides it. False for a missing page or
// one that cannot create its elements.
bool AddPage(clCustomPageList* list, clCustomPage* page);

// The frame elements every page works with. The form owns them; the frame only refers to them.
struct SetupFrame {
  Form* form = nullptr;
  Shape* titleBar = nullptr;
  int dragStripHeight = 0;
  Label* versionLabel = nullptr;
  Label* titleLabel = nullptr;
  int titleLeft = 80;
  int titleWidth = 0;
  Image* logoImage = nullptr;
  TclBoxCaptionButton* leftButton = nullptr;
  TclBoxCaptionButton* middleButton = nullptr;
  TclBoxCaptionButton* rightButton = nullptr;
};

constexpr int kWizardWidth = 500;
constexpr int kWizardHeight = 400;
constexpr int kFrameButtonTop = 368;

// What both wizards' page lists share: the frame, the step indicators and the icon.
class clSetupPageList : public clCustomPageList {
 public:
  clSetupPageList();
  ~clSetupPageList() override;

  virtual bool CreateFrame();
  virtual bool CreatePages() = 0;
  // The start sequence; false makes the form end the program.
  virtual bool Run() = 0;
  void UpdateTexts() override;
  bool SetActivePage(clCustomPage* page) override;

  // Form layout: frame line, size, colour, font. False when the frame line cannot be made.
  bool ApplyFormLayout();
  // The step indicators (CreatePages makes them first).
  bool CreateSteps();
  // Closes the wizard window (the program then ends).
  void CloseWindow();
  // The window is closing (any way, the system's close command too): a routine that runs must stop,
  // or it would go on waiting without a window to cancel it from.
  virtual void WindowClosing() {}
  // The window has been closed (any way); what still runs must not carry on as if it were there.
  bool windowClosed = false;

  // --- frame services of the pages ----------------------------------------------------------------
  void SetTitle(const char16_t* text);
  // The frame's progress bar (made on first use, placed with its top at top); nullptr without memory.
  TclStdProgressBar* ProgressBar(int top);
  TclStdProgressBar* ProgressBar() const { return progressBar_; }
  void SetProgress(int percent);

  // Loads the language tables (the program's own; tests give theirs).
  std::function<bool()> loadLanguages;

  std::unique_ptr<StepIndicators> steps;
  Image* iconImage = nullptr;
  SetupFrame frame;

 private:
  TclStdProgressBar* progressBar_ = nullptr;
  Label* barTitle_ = nullptr;
};

// The form that owns a page list: the list goes first when the form closes, then the elements.
class TFormSetup : public Form {
 public:
  ~TFormSetup() override;
  std::unique_ptr<clSetupPageList> pageList;
};

// The uninstaller's page list: the start sequence in the stored language; its pages come from
// CreatePages of a subclass (which calls this one's first, for the step indicators).
class clUninstallPageList : public clSetupPageList {
 public:
  bool CreatePages() override;
  bool Run() override;
  // The language code the installer stored ("" for none).
  std::function<std::string()> storedLanguage;
  clCustomPage* startPage = nullptr;
};

// --- services without a page list -----------------------------------------------------------------

// The text of id in the current language with "Velmora" for its "%s"; nullptr when there is none.
// Lives in the shared format buffer: use it at once.
const char16_t* ProductText(int32_t id);
// "Memory allocation failed." through the message dialog.
void ShowMemoryError();
// A failed step: nothing for 0; the language's own text of that number, else the system's text for
// the code.
void ShowStepErrorMessage(uint32_t error);
// "Ver 1.03.02".
std::u16string VersionCaption();

// Runs the waiting window messages (set by the program; nothing by default, as in tests).
void setFrameMessagePump(std::function<void()> pump);
void processFrameMessages();
