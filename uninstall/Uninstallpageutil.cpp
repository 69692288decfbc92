// The uninstaller's three pages (the question, the removal's progress, the end) and the page list
// that makes them.
#include "Uninstallpageutil.h"

#include <new>

#include "Appsetupiniutil.h"
#include "Bcimageutil.h"
#include "Setupprocessutil.h"
#include "Setuprebootactionutil.h"
#include "Uninstallprocessutil.h"
#include "Winmsglistutil.h"

namespace {

constexpr int32_t kBrandPicture = 21470;
constexpr int kProgressTop = 247;

clUninstallWizard* wizardOf(const clCustomPage* page) {
  return dynamic_cast<clUninstallWizard*>(page->pageList());
}

}  // namespace

// --- start page ---------------------------------------------------------------------------------------

bool clPageUninstallStart::Create() {
  Form* form = pageList()->frame.form;
  questionLabel = form->make<Label>();
  questionLabel->setVisible(false);
  questionLabel->setTransparent(true);
  questionLabel->setAutoSize(true);
  questionLabel->setFontColour(kBlack);
  questionLabel->setFontHeight(-14);
  questionLabel->setTop(223);
  brandLogo = CreateImage(form, kBrandPicture, kResourcePng);
  if (brandLogo == nullptr) return false;
  brandLogo->setVisible(false);
  brandLogo->setTop(191);
  brandLogo->setLeft(26);
  return true;
}

void clPageUninstallStart::Show() {
  SetupFrame& frame = pageList()->frame;
  clUninstallWizard* wizard = wizardOf(this);
  questionLabel->setVisible(true);
  frame.rightButton->SetVisible(true);
  frame.middleButton->SetVisible(true);
  frame.leftButton->SetVisible(false);
  frame.middleButton->SetOnClick(
      [wizard](TclCustomControl*) { wizard->SetActivePage(wizard->uninstallProgress); });
  // No asks nothing more: nothing has been touched yet.
  frame.rightButton->SetOnClick([wizard](TclCustomControl*) { wizard->CloseWindow(); });
  // Stays visible on the later pages.
  brandLogo->setVisible(true);
}

void clPageUninstallStart::Hide() {
  SetupFrame& frame = pageList()->frame;
  questionLabel->setVisible(false);
  frame.middleButton->SetOnClick(nullptr);
  frame.rightButton->SetOnClick(nullptr);
}

void clPageUninstallStart::UpdateTexts() {
  clSetupPageList* list = pageList();
  SetupFrame& frame = list->frame;
  const Font& formFont = frame.form->font();
  questionLabel->setLeft(64);
  questionLabel->setFontCharset(formFont.charset);
  questionLabel->setFontFace(formFont.face);
  list->SetTitle(ProductText(20040));
  const char16_t* question = ProductText(20041);
  questionLabel->setText(question != nullptr ? question : u"");
  frame.middleButton->SetCaption(lookupText(20002) ? lookupText(20002) : u"");
  frame.rightButton->SetCaption(lookupText(20003) ? lookupText(20003) : u"");
}

// --- progress page -----------------------------------------------------------------------------------

bool clPageUninstallProgress::Create() { return pageList()->ProgressBar(kProgressTop) != nullptr; }

void clPageUninstallProgress::Show() {
  clUninstallWizard* wizard = wizardOf(this);
  SetupFrame& frame = wizard->frame;
  frame.leftButton->SetVisible(false);
  frame.middleButton->SetVisible(false);
  frame.rightButton->SetVisible(true);
  frame.rightButton->SetOnClick([](TclCustomControl*) { cancelRequested = true; });
  TclStdProgressBar* bar = wizard->ProgressBar(kProgressTop);
  bar->SetVisible(true);

  wizard->SetProgress(0);
  // The routine's steps move this bar; SetProgress then runs the waiting messages.
  setProgressSink([bar](int percent) { bar->SetPosition(float(percent)); });
  bool restart = false;
  const uint32_t result = wizard->uninstall ? wizard->uninstall(&restart) : 0;
  setProgressSink(nullptr);
  if (result == 0) {
    wizard->SetProgress(100);
    wizard->uninstallFinal->restartRequired = restart ? 1 : 0;
    wizard->switching = 0;
    wizard->SetActivePage(wizard->uninstallFinal);
    return;
  }
  // A cancel is what the user asked for; only a failure is told. Yes then starts again.
  if (result != kErrorCancelled) ShowStepErrorMessage(result);
  wizard->switching = 0;
  wizard->SetActivePage(wizard->uninstallStart);
}

void clPageUninstallProgress::Hide() {
  clSetupPageList* list = pageList();
  if (TclStdProgressBar* bar = list->ProgressBar()) bar->SetVisible(false);
  list->frame.rightButton->SetOnClick(nullptr);
}

void clPageUninstallProgress::UpdateTexts() {
  clSetupPageList* list = pageList();
  list->SetTitle(lookupText(20026));
  list->frame.rightButton->SetCaption(lookupText(20005) ? lookupText(20005) : u"");
}

// --- final page ----------------------------------------------------------------------------------------

void clPageUninstallFinal::Show() {
  clUninstallWizard* wizard = wizardOf(this);
  SetupFrame& frame = wizard->frame;
  frame.leftButton->SetVisible(false);
  frame.rightButton->SetVisible(true);
  frame.middleButton->SetVisible(false);
  frame.rightButton->SetOnClick([wizard](TclCustomControl*) {
    wizard->StartRemovalOfItself();
    wizard->CloseWindow();
  });
  // Closed past the removal's last cancel point: nobody will press Done, yet all else is gone.
  if (wizard->windowClosed) wizard->StartRemovalOfItself();
}

void clPageUninstallFinal::Hide() { pageList()->frame.rightButton->SetOnClick(nullptr); }

void clPageUninstallFinal::UpdateTexts() {
  clSetupPageList* list = pageList();
  list->SetTitle(lookupText(20027));
  list->frame.rightButton->SetCaption(lookupText(20023) ? lookupText(20023) : u"");
}

// --- the page list -------------------------------------------------------------------------------------

clUninstallWizard::clUninstallWizard()
    : uninstall([](bool* restart) { return UninstallProduct(restart); }), removeAfterwards(RunRemovalBatch) {
  storedLanguage = readLanguageSetting;
}

void clUninstallWizard::StartRemovalOfItself() {
  if (removalStarted) return;
  removalStarted = true;
  // When the batch file cannot be started the uninstaller and its folder stay; there is nothing
  // more the user could do about it here, but the exit code tells it.
  if (removeAfterwards) removalError = removeAfterwards();
}

void clUninstallWizard::WindowClosing() {
  // A removal that runs must stop: it would go on waiting for the eraser without a window.
  if (activePage == uninstallProgress && uninstallProgress != nullptr) cancelRequested = true;
  // The final page has said the removal is complete: closing it any way must not leave the
  // uninstaller and its folder behind.
  if (activePage == uninstallFinal && uninstallFinal != nullptr) StartRemovalOfItself();
}

bool clUninstallWizard::CreatePages() {
  if (!clUninstallPageList::CreatePages()) return false;
  uninstallStart = new (std::nothrow) clPageUninstallStart;
  if (uninstallStart == nullptr) return false;
  uninstallStart->stepNumber = 1;
  if (!AddPage(this, uninstallStart)) return false;
  uninstallProgress = new (std::nothrow) clPageUninstallProgress;
  if (uninstallProgress == nullptr) return false;
  uninstallProgress->stepNumber = 2;
  if (!AddPage(this, uninstallProgress)) return false;
  uninstallFinal = new (std::nothrow) clPageUninstallFinal;
  if (uninstallFinal == nullptr) return false;
  uninstallFinal->stepNumber = 3;
  if (!AddPage(this, uninstallFinal)) return false;
  startPage = uninstallStart;
  return true;
}
