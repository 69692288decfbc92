/*
 * Implements the installer's wizard: five pages on a shared setup frame and the page list that
 * drives them. Run loads the languages, builds the dialog, layout and frame, checks Windows,
 * creates the pages, applies their texts and shows the start page. Each page makes its elements
 * hidden in Create, shows them and binds the frame's three shared buttons in Show, unbinds in
 * Hide, and refreshes captions and fonts in UpdateTexts after a language change. System work goes
 * through InstallRoutines; the progress page calls installProduct and moves on to the final page
 * on 0, or back to the start page otherwise.
 */
#include "Installpageutil.h"

#include <new>
#include <string>

#include "Bcimageutil.h"
#include "Licenseutil.h"
#include "Msgdialogutil.h"
#include "Winmsglistutil.h"

namespace {

constexpr int32_t kTextLanguageName = 20001;
constexpr int32_t kTextCancel = 20005;
constexpr int32_t kTextSelectLanguage = 20007;
constexpr int32_t kTextQuit = 20020;
constexpr int32_t kTextBack = 20021;
constexpr int32_t kTextDone = 20023;
constexpr int32_t kTextInstalling = 20024;
constexpr int32_t kTextInstalled = 20025;
constexpr int32_t kTextOptions = 20030;
constexpr int32_t kTextInstall = 20031;
constexpr int32_t kTextWelcome = 20032;
constexpr int32_t kTextAccept = 20033;
constexpr int32_t kTextLicenceTitle = 20034;
constexpr int32_t kTextLocation = 20035;
constexpr int32_t kTextDesktop = 20036;
constexpr int32_t kTextQuitQuestion = 20038;
constexpr int32_t kBrandPicture = 21470;
constexpr int kProgressTop = 244;
constexpr Colour kLinkColour = rgb(0, 0, 255);
constexpr Colour kVisitedLinkColour = rgb(128, 0, 128);

// The cast reaches the installer's frame, routines and page pointers from a generic page; it gives
// nullptr for any other kind of list.
clInstallPageList* installList(const clCustomPage* page) {
  return dynamic_cast<clInstallPageList*>(page->pageList());
}

// A missing text becomes an empty string rather than a null pointer, so setText and c_str callers
// need no check.
std::u16string text(int32_t id) {
  const char16_t* t = lookupText(id);
  return t != nullptr ? std::u16string(t) : std::u16string();
}

std::u16string productText(int32_t id) {
  const char16_t* t = ProductText(id);
  return t != nullptr ? std::u16string(t) : std::u16string();
}

Label* newLabel(Form* form, int left, int top) {
  Label* label = form->make<Label>();
  label->hide();
  label->setTransparent(true);
  label->setAutoSize(true);
  label->setFontColour(kBlack);
  label->setBounds(left, top, label->width(), label->height());
  return label;
}

// Labels of the pages follow the form's character set and face, as the frame sets them.
void takeFormFont(Label* label, const Form* form) {
  label->setFontCharset(form->font().charset);
  label->setFontFace(form->font().face);
}

// The frame's buttons are shared by all pages, so each Show binds its own handler and each Hide
// clears it; the clicked control argument is dropped.
void bind(TclBoxCaptionButton* button, std::function<void()> handler) {
  button->SetOnClick([handler = std::move(handler)](TclCustomControl*) { handler(); });
}

void unbind(TclBoxCaptionButton* button) { button->SetOnClick(nullptr); }

}  // namespace

// Example: u"\xFEFFText" becomes u"Text"; an empty view or one without the mark is copied
// unchanged, and only one leading mark is removed.
std::u16string licenceMemoText(std::u16string_view agreement) {
  if (!agreement.empty() && agreement.front() == u'\xFEFF') agreement.remove_prefix(1);
  return std::u16string(agreement);
}

// --- start page -------------------------------------------------------------------------------------

clInstallPageList* clPageInstallStart::list() const { return installList(this); }

// Fails the page when the combo cannot be made or filled, or the check box cannot be made;
// placeCombo runs last because it needs the language label's width.
bool clPageInstallStart::Create() {
  Form* form = list()->frame.form;
  languageCombo = CreateLanguageCombo(form);
  if (languageCombo == nullptr) return false;
  LanguageComboBox box(languageCombo);
  if (!fillLanguageBox(&box, kTextLanguageName)) return false;
  languageLabel = newLabel(form, 30, 228);
  languageLabel->setText(text(kTextSelectLanguage));
  acceptCheck = CreateSetupCheckBox(form);
  if (acceptCheck == nullptr) return false;
  acceptCheck->SetVisible(false);
  licenceLink = newLabel(form, 50, 262);
  licenceLink->setCursor(Cursor::hand);
  licenceLink->setFont(Font{form->font().face, -13, fontUnderline, kLinkColour, form->font().charset});
  licenceLink->setText(text(kTextAccept));
  brandLogo = form->make<Image>();
  brandLogo->hide();
  brandLogo->setTransparent(true);
  brandLogo->setAutoSize(true);
  LoadImage(brandLogo, kBrandPicture, kResourcePng);
  brandLogo->setBounds(26, 188, brandLogo->width(), brandLogo->height());
  acceptCheck->SetLeft(30);
  acceptCheck->SetTop(260);
  placeCombo();
  return true;
}

void clPageInstallStart::placeCombo() {
  // Example: a label at left 30 and 120 pixels wide puts the combo at 158; it is rerun after each
  // text change because the label resizes to its text.
  languageCombo->setLeft(languageLabel->left() + languageLabel->width() + 8);
}

void clPageInstallStart::Show() {
  SetupFrame& f = list()->frame;
  // With only one language the selector stays hidden and gets no change handler.
  const bool choice = moreThanOneLanguage();
  languageLabel->setVisible(choice);
  languageCombo->setVisible(choice);
  if (choice) languageCombo->onChange = [this] { ApplyLanguage(); };
  f.middleButton->SetVisible(true);
  bind(f.middleButton, [this] { GoInstall(); });
  f.rightButton->SetVisible(true);
  bind(f.rightButton, [this] { AskQuit(); });
  f.leftButton->SetVisible(true);
  bind(f.leftButton, [this] { GoOptions(); });
  // UpdateInstall runs once on show, so the Install button matches the tick kept from an earlier
  // visit.
  acceptCheck->FOnStateChange = [this](TclCustomControl*) { UpdateInstall(); };
  acceptCheck->SetVisible(true);
  licenceLink->show();
  licenceLink->onClick = [this] { OpenLicence(); };
  UpdateInstall();
  brandLogo->show();
}

// The right button stays bound to AskQuit: every following page either hides it or binds it again.
void clPageInstallStart::Hide() {
  SetupFrame& f = list()->frame;
  unbind(f.leftButton);
  unbind(f.middleButton);
  languageLabel->hide();
  languageCombo->hide();
  languageCombo->onChange = nullptr;
  acceptCheck->SetVisible(false);
  acceptCheck->FOnStateChange = nullptr;
  licenceLink->hide();
  licenceLink->onClick = nullptr;
  // The brand logo stays on every later page.
}

// Runs again after each language change; the labels take the form's face and charset anew because
// the new language may need another charset.
void clPageInstallStart::UpdateTexts() {
  clInstallPageList* l = list();
  SetupFrame& f = l->frame;
  l->SetTitle(text(kTextWelcome).c_str());
  f.leftButton->SetCaption(text(kTextOptions));
  f.rightButton->SetCaption(text(kTextQuit));
  takeFormFont(languageLabel, f.form);
  takeFormFont(licenceLink, f.form);
  languageLabel->setText(text(kTextSelectLanguage));
  placeCombo();
  licenceLink->setText(text(kTextAccept));
  f.middleButton->SetCaption(text(kTextInstall));
}

void clPageInstallStart::UpdateInstall() { list()->frame.middleButton->SetEnabled(IsChecked(acceptCheck)); }

void clPageInstallStart::GoOptions() { list()->SetActivePage(list()->optionsPage); }

void clPageInstallStart::GoInstall() { list()->SetActivePage(list()->progressPage); }

void clPageInstallStart::OpenLicence() {
  // Visited: it stays purple for the rest of the run.
  licenceLink->setFontColour(kVisitedLinkColour);
  list()->SetActivePage(list()->licencePage);
}

void clPageInstallStart::AskQuit() {
  // Yes closes the window; No leaves the page as it is.
  const std::u16string question = productText(kTextQuitQuestion);
  if (AskYesNo(question.c_str())) list()->CloseWindow();
}

void clPageInstallStart::ApplyLanguage() {
  // Ignored while nothing is selected or no language list exists; otherwise the chosen table
  // becomes current and all page texts are refreshed.
  if (languageCombo->itemIndex() < 0 || languageList() == nullptr) return;
  LanguageComboBox box(languageCombo);
  applyLanguageBox(&box);
  list()->UpdateTexts();
}

// --- options page -------------------------------------------------------------------------------------

bool clPageInstallOptions::Create() {
  clInstallPageList* l = installList(this);
  Form* form = l->frame.form;
  locationCaption = newLabel(form, 30, 228);
  locationCaption->setFontHeight(-13);
  // A single space until UpdateTexts sets the real caption.
  locationCaption->setText(u" ");
  // Without an installFolder routine the box shows an empty path.
  const std::u16string folder = l->routines.installFolder ? l->routines.installFolder() : std::u16string();
  location = CreateLocationBox(form, folder);
  desktopCheck = CreateSetupCheckBox(form);
  if (location == nullptr || desktopCheck == nullptr) return false;
  // The desktop shortcut is ticked by default, and the tick is what RunInstallation reads.
  SetChecked(desktopCheck, true);
  desktopCheck->SetVisible(false);
  desktopCaption = newLabel(form, 54, 282);
  desktopCaption->setFontHeight(-13);
  desktopCaption->setText(u" ");
  location->SetLeft(30);
  desktopCheck->SetLeft(30);
  desktopCheck->SetTop(280);
  return true;
}

void clPageInstallOptions::Show() {
  clInstallPageList* l = installList(this);
  SetupFrame& f = l->frame;
  locationCaption->show();
  location->SetVisible(true);
  f.rightButton->SetVisible(false);
  f.middleButton->SetVisible(false);
  f.leftButton->SetVisible(true);
  bind(f.leftButton, [l] { l->SetActivePage(l->startPage); });
  desktopCheck->SetVisible(true);
  desktopCaption->show();
}

void clPageInstallOptions::Hide() {
  locationCaption->hide();
  location->SetVisible(false);
  desktopCheck->SetVisible(false);
  desktopCaption->hide();
  unbind(installList(this)->frame.leftButton);
}

void clPageInstallOptions::UpdateTexts() {
  clInstallPageList* l = installList(this);
  l->SetTitle(text(kTextOptions).c_str());
  l->frame.leftButton->SetCaption(text(kTextBack));
  locationCaption->setText(text(kTextLocation));
  takeFormFont(locationCaption, l->frame.form);
  takeFormFont(desktopCaption, l->frame.form);
  desktopCaption->setText(text(kTextDesktop));
}

// --- licence page -------------------------------------------------------------------------------------

bool clPageLisence::Create() {
  Form* form = installList(this)->frame.form;
  licenceMemo = form->make<Memo>();
  licenceMemo->hide();
  // Leaves 8 pixels on each side of the client area, and the anchors make the memo follow the
  // form's size.
  licenceMemo->setBounds(8, 87, form->clientWidth() - 16, 260);
  licenceMemo->setReadOnly(true);
  licenceMemo->setAnchors(kAnchorsAll);
  licenceMemo->setFontColour(kBlack);
  return true;
}

void clPageLisence::Show() {
  clInstallPageList* l = installList(this);
  SetupFrame& f = l->frame;
  licenceMemo->show();
  f.rightButton->SetVisible(false);
  f.middleButton->SetVisible(false);
  f.leftButton->SetVisible(true);
  bind(f.leftButton, [l] { l->SetActivePage(l->startPage); });
}

void clPageLisence::Hide() {
  licenceMemo->hide();
  unbind(installList(this)->frame.leftButton);
}

void clPageLisence::UpdateTexts() {
  clInstallPageList* l = installList(this);
  licenceMemo->clear();
  // Scroll bars are off while the text is replaced; only the vertical one comes back afterwards.
  licenceMemo->setScrollBars(false, false);
  licenceMemo->setFontCharset(l->frame.form->font().charset);
  if (l->routines.licenceText) {
    // A routine's text may start with a byte-order mark, which licenceMemoText removes; the
    // resource text is used as loaded, and the memo stays empty when it has none.
    licenceMemo->setText(licenceMemoText(l->routines.licenceText()));
  } else {
    const LicenseText agreement = loadLicenseText();
    if (agreement.text() != nullptr) licenceMemo->setText(agreement.text());
  }
  licenceMemo->setScrollBars(false, true);
  l->SetTitle(productText(kTextLicenceTitle).c_str());
  l->frame.leftButton->SetCaption(text(kTextBack));
}

// --- progress page ------------------------------------------------------------------------------------

bool clPageInstallProgress::Create() { return installList(this)->ProgressBar(kProgressTop) != nullptr; }

void clPageInstallProgress::Show() {
  clInstallPageList* l = installList(this);
  // A window closed under the question is a quit: nothing could cancel what would follow.
  if ((l->routines.askReplaceVersion && !l->routines.askReplaceVersion()) || l->windowClosed) {
    l->switching = 0;
    l->SetActivePage(l->startPage);
    return;
  }
  SetupFrame& f = l->frame;
  f.leftButton->SetVisible(false);
  f.middleButton->SetVisible(false);
  f.rightButton->SetVisible(true);
  // Cancel only asks the running installation to stop; the result it then returns is handled in
  // RunInstallation.
  bind(f.rightButton, [l] {
    if (l->routines.requestCancel) l->routines.requestCancel();
  });
  l->ProgressBar()->SetVisible(true);
  // The installation runs inside Show, so the page stays up until installProduct returns.
  RunInstallation();
}

void clPageInstallProgress::RunInstallation() {
  clInstallPageList* l = installList(this);
  l->SetProgress(0);
  // Messages are handled once so the page and the empty bar are painted before the long call
  // blocks.
  processFrameMessages();
  bool restart = false;
  const bool desktop = IsChecked(l->optionsPage->desktopCheck);
  // Without an installProduct routine the result is 0 and the wizard goes straight to the final
  // page.
  const uint32_t result = l->routines.installProduct ? l->routines.installProduct(desktop, &restart) : 0;
  if (result == 0) {
    l->SetProgress(100);
    // The final page keeps the restart flag as 0 or 1.
    l->finalPage->restartRequired = restart ? 1 : 0;
    l->switching = 0;
    l->SetActivePage(l->finalPage);
    return;
  }
  // A cancel goes back without a word; an error is told first.
  if (result != kErrorCancelled) ShowStepErrorMessage(result);
  l->switching = 0;
  l->SetActivePage(l->startPage);
}

void clPageInstallProgress::Hide() {
  clInstallPageList* l = installList(this);
  l->ProgressBar()->SetVisible(false);
  unbind(l->frame.rightButton);
}

void clPageInstallProgress::UpdateTexts() {
  clInstallPageList* l = installList(this);
  l->SetTitle(text(kTextInstalling).c_str());
  l->frame.rightButton->SetCaption(text(kTextCancel));
}

// --- final page ---------------------------------------------------------------------------------------

void clPageInstallFinal::Show() {
  clInstallPageList* l = installList(this);
  SetupFrame& f = l->frame;
  // Puts the right button 16 pixels from the client area's right edge; none of the other pages
  // moves it back.
  f.rightButton->SetLeft(f.form->clientWidth() - f.rightButton->GetWidth() - 16);
  f.leftButton->SetVisible(false);
  f.rightButton->SetVisible(true);
  f.middleButton->SetVisible(false);
  bind(f.rightButton, [this] { Finish(); });
}

void clPageInstallFinal::UpdateTexts() {
  clInstallPageList* l = installList(this);
  l->SetTitle(text(kTextInstalled).c_str());
  l->frame.rightButton->SetCaption(text(kTextDone));
}

void clPageInstallFinal::Finish() { installList(this)->CloseWindow(); }

// --- the page list ------------------------------------------------------------------------------------

bool clInstallPageList::CheckEnvironment() {
  // Without an environment routine the check passes; a refusal shows its text, or passes nullptr
  // to ShowError when that text is empty.
  const EnvironmentVerdict verdict =
      routines.environment ? routines.environment() : EnvironmentVerdict{true, true};
  if (verdict.supported) return true;
  const std::u16string refusal = environmentRefusalText(verdict);
  ShowError(refusal.empty() ? nullptr : refusal.c_str());
  return false;
}

void clInstallPageList::WindowClosing() {
  // Cancels only while the progress page is active and a cancel routine exists.
  if (activePage == progressPage && progressPage != nullptr && routines.requestCancel)
    routines.requestCancel();
}

bool clInstallPageList::CreatePages() {
  if (!CreateSteps()) return false;
  // Allocation throws nothing; a failed page is nullptr, and the loop below stops adding from
  // there on.
  startPage = new (std::nothrow) clPageInstallStart();
  optionsPage = new (std::nothrow) clPageInstallOptions();
  licencePage = new (std::nothrow) clPageLisence();
  progressPage = new (std::nothrow) clPageInstallProgress();
  finalPage = new (std::nothrow) clPageInstallFinal();
  // In page order: start 1, progress 2, final 3; options and licence carry 0.
  const uint32_t stepNumbers[] = {1, 0, 0, 2, 3};
  clCustomPage* pages[] = {startPage, optionsPage, licencePage, progressPage, finalPage};
  bool ok = true;
  for (int i = 0; i < 5; ++i) {
    // Pages that were made but not added are freed here; added ones belong to the list.
    if (!ok || pages[i] == nullptr) {
      // Example: if adding the options page fails, ok turns false, and the licence, progress and
      // final pages, having no owner, are deleted here; the start page already belongs to the
      // list.
      if (pages[i] != nullptr && pages[i]->owner == nullptr) delete pages[i];
      ok = false;
      continue;
    }
    pages[i]->stepNumber = stepNumbers[i];
    ok = AddPage(this, pages[i]);
  }
  return ok;
}

bool clInstallPageList::Run() {
  // A missing loadLanguages routine counts as a failed load; the message is fixed English because
  // no language is loaded yet.
  if (!loadLanguages || !loadLanguages()) {
    ShowError(u"Allocated memory fail !");
    return false;
  }
  // The message dialog is made only when none exists yet; any of these failures is reported as a
  // memory error.
  if ((msgDialog() == nullptr && !CreateMsgDialog()) || !ApplyFormLayout() || !CreateFrame()) {
    ShowMemoryError();
    return false;
  }
  // CheckEnvironment has already shown its own message, so none follows here.
  if (!CheckEnvironment()) return false;
  if (!CreatePages()) {
    ShowMemoryError();
    return false;
  }
  // All page texts are set before the first page is shown.
  UpdateTexts();
  SetActivePage(startPage);
  return true;
}
