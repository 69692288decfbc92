/*
 * Implements the wizard frame both setup programs share: switching pages, building the frame's
 * elements on the form, laying them out for the current language, the progress bar made on first
 * use, the uninstaller's start sequence and the text and error services. As
 * clUninstallPageList::Run shows, the order is ApplyFormLayout, CreateFrame, CreatePages,
 * UpdateTexts, then SetActivePage. UpdateTexts sets the fonts first, then lets the active page set
 * its texts, and only then places the buttons and the version label from their widths. One
 * module-wide message pump, empty until a program sets it, is what SetProgress runs after the bar
 * moves.
 */
#include "Setuppageutil.h"

#include <algorithm>
#include <string>

#include "Bccomponentutil.h"
#include "Bcimageutil.h"
#include "Formmoveutil.h"
#include "Formutil.h"
#include "Msgdialogutil.h"
#include "Setupcomponentutil.h"
#include "Setupprocessutil.h"
#include "Textformatutil.h"
#include "Winmsglistutil.h"

namespace {

constexpr int32_t kTextMemoryError = 20011;
constexpr int32_t kLogoPicture = 21303;
constexpr int32_t kIconPicture = 21304;
constexpr Colour kBandColour = rgb(240, 240, 240);
constexpr Colour kProgressBarColour = rgb(80, 0, 20);

// Shared by every page list in the process; when it is empty, processFrameMessages does nothing.
std::function<void()> gMessagePump;

}  // namespace

// --- pages and the page list -------------------------------------------------------------------------

clSetupPageList* clCustomPage::pageList() const { return dynamic_cast<clSetupPageList*>(owner); }

void clCustomPageList::UpdateTexts() {
  if (activePage != nullptr) activePage->UpdateTexts();
}

// Switching to the page already active is a success that hides and shows nothing.
bool clCustomPageList::SetActivePage(clCustomPage* page) {
  if (page == activePage) return true;
  // A Hide or Show that asks for another page during a switch gets false instead of starting a
  // nested switch.
  if (switching != 0) return false;
  switching = 1;
  if (activePage != nullptr) activePage->Hide();
  // The new page is made active before its UpdateTexts and Show run, so both already see it as the
  // active page.
  activePage = page;
  if (page != nullptr) {
    page->UpdateTexts();
    page->Show();
  }
  switching = 0;
  return true;
}

bool AddPage(clCustomPageList* list, clCustomPage* page) {
  if (list == nullptr || page == nullptr) return false;
  // The page is appended before Create, so a page whose Create fails still belongs to the list and
  // is freed with it.
  AppendOwned(list, page);
  if (!page->Create()) return false;
  page->Hide();
  return true;
}

// --- the frame ------------------------------------------------------------------------------------------

clSetupPageList::clSetupPageList() : loadLanguages([] { return createLanguageTables(); }) {
  frame.titleLeft = 80;
}

clSetupPageList::~clSetupPageList() {
  // The pages go before the elements they refer to.
  activePage = nullptr;
  Clear();
}

bool clSetupPageList::ApplyFormLayout() {
  Form* form = frame.form;
  if (form == nullptr) return false;
  form->setClientSize(kWizardWidth, kWizardHeight);
  form->setColour(kWhite);
  form->setFont(Font{u"MS Sans Serif", -13, 0, kBlack, kDefaultCharset});
  form->setPosition(FormPosition::screenCentre);
  return CreateFrameShape(form, 1, kBlack) != nullptr;
}

bool clSetupPageList::CreateFrame() {
  Form* form = frame.form;
  if (form == nullptr) return false;
  frame.titleLeft = 80;
  frame.dragStripHeight = kTitleBarHeight;
  if (CreateTopBand(form, kTitleBarHeight, 55, kBandColour) == nullptr) return false;
  if (CreateBottomBand(form, 45, kBandColour) == nullptr) return false;
  form->setDoubleBuffered(true);
  // The flag is set before WindowClosing, so an override can already see that the window is gone.
  form->onClose = [this] {
    windowClosed = true;
    WindowClosing();
  };
  frame.titleBar = CreateTitleBar(form);
  if (frame.titleBar == nullptr) return false;
  // The bar's product title is the element made right after it.
  barTitle_ = dynamic_cast<Label*>(form->children().back());

  frame.logoImage = form->make<Image>();
  frame.logoImage->setTransparent(true);
  frame.logoImage->setAutoSize(true);

  frame.titleLabel = form->make<Label>();
  frame.titleLabel->setTransparent(true);
  frame.titleLabel->setFont(Font{form->font().face, 20, fontBold, kBlack, form->font().charset});
  // With the 500-pixel client width that ApplyFormLayout sets, this gives 500 − 80 − 8 = 412.
  frame.titleWidth = form->clientWidth() - frame.titleLeft - 8;
  // Auto-size is off while the width and word wrap are set, so the 412-pixel width holds before
  // the height is allowed to follow the text.
  frame.titleLabel->setAutoSize(false);
  frame.titleLabel->setWidth(frame.titleWidth);
  frame.titleLabel->setWordWrap(true);
  // A long title grows downwards.
  frame.titleLabel->setAutoSize(true);

  frame.versionLabel = form->make<Label>();
  frame.versionLabel->setTransparent(true);
  frame.versionLabel->setAutoSize(true);
  frame.versionLabel->setFont(Font{u"Arial", -12, fontBold, kWhite, kDefaultCharset});
  frame.versionLabel->setText(VersionCaption());

  // The drag strip spans the whole client width at the title bar's height.
  if (CreateFormMove(form, form->clientWidth(), frame.dragStripHeight) == nullptr) return false;

  frame.leftButton = CreateFrameButton(form);
  frame.rightButton = CreateFrameButton(form);
  frame.middleButton = CreateFrameButton(form);
  if (frame.leftButton == nullptr || frame.rightButton == nullptr || frame.middleButton == nullptr)
    return false;

  frame.titleLabel->setBounds(frame.titleLeft, 44, frame.titleWidth, frame.titleLabel->height());
  frame.versionLabel->setTop(4);
  for (TclBoxCaptionButton* b : {frame.leftButton, frame.middleButton, frame.rightButton})
    b->SetTop(kFrameButtonTop);

  LoadImage(frame.logoImage, kLogoPicture, kResourcePng);
  // The logo is placed only after LoadImage, because auto-size gives it the picture's width and
  // height.
  frame.logoImage->setBounds(166, 140, frame.logoImage->width(), frame.logoImage->height());

  iconImage = form->make<Image>();
  iconImage->setTransparent(true);
  iconImage->setAutoSize(true);
  LoadImage(iconImage, kIconPicture, kResourcePng);
  iconImage->setTop(30);
  return true;
}

bool clSetupPageList::CreateSteps() {
  steps.reset(CreateStepIndicators(frame.form));
  return steps != nullptr;
}

void clSetupPageList::UpdateTexts() {
  Form* form = frame.form;
  if (form == nullptr) return;
  const uint8_t charset = languageCharset();
  const char16_t* face = languageFontNameWide();
  // A null or empty face name leaves each face as it is; only the charset changes.
  const bool hasFace = face != nullptr && *face != 0;
  // Every language is laid out left to right; the GUI layer knows no other direction.
  form->setFontCharset(charset);
  if (hasFace) form->setFontFace(face);
  if (frame.titleLabel != nullptr) {
    frame.titleLabel->setFontCharset(charset);
    if (hasFace) frame.titleLabel->setFontFace(face);
  }
  for (TclBoxCaptionButton* b : {frame.rightButton, frame.leftButton, frame.middleButton}) {
    if (b == nullptr) continue;
    b->SetCharset(charset);
    if (hasFace) b->SetFontName(face);
  }
  // The active page's texts are set after the fonts, so the button widths read below fit the new
  // captions.
  clCustomPageList::UpdateTexts();

  const int w = form->clientWidth();
  if (frame.leftButton != nullptr && frame.rightButton != nullptr && frame.middleButton != nullptr) {
    frame.leftButton->SetLeft(10);
    frame.leftButton->SetAnchors(anchorLeft | anchorBottom);
    // Example: a client width of 500 and a 90-pixel right button give 500 − 90 − 10 = 400; a
    // 90-pixel middle button then goes to 400 − 90 − 10 = 300.
    frame.rightButton->SetLeft(w - frame.rightButton->GetWidth() - 10);
    frame.rightButton->SetAnchors(anchorRight | anchorBottom);
    frame.middleButton->SetLeft(frame.rightButton->GetLeft() - frame.middleButton->GetWidth() - 10);
    frame.middleButton->SetAnchors(anchorRight | anchorBottom);
  }
  // The version follows the bar's product title, which is wider than 128 pixels in some faces.
  if (frame.versionLabel != nullptr) {
    const int afterTitle = barTitle_ != nullptr ? barTitle_->bounds().right() + 6 : 0;
    // Example: a bar title ending at x 150 puts the version at 156; one ending at 100 gives 106,
    // so 128 is used.
    frame.versionLabel->setLeft(std::max(128, afterTitle));
  }
  if (iconImage != nullptr) iconImage->setLeft(22);
  LayoutSteps(steps.get(), kStepsLeft);
}

bool clSetupPageList::SetActivePage(clCustomPage* page) {
  // A null page lights step 0, which is no indicator.
  SetStep(steps.get(), page != nullptr ? page->stepNumber : 0);
  return clCustomPageList::SetActivePage(page);
}

void clSetupPageList::CloseWindow() {
  if (frame.form != nullptr) frame.form->close();
}

void clSetupPageList::SetTitle(const char16_t* text) {
  if (frame.titleLabel == nullptr) return;
  frame.titleLabel->setText(text != nullptr ? text : u"");
  frame.titleLabel->setLeft(frame.titleLeft);
}

// The bar is made once; later calls only move it and its text to the given top.
TclStdProgressBar* clSetupPageList::ProgressBar(int top) {
  if (progressBar_ == nullptr) {
    auto* p = CreateTclControl<TclStdProgressBar>(frame.form);
    if (p == nullptr) return nullptr;
    if (!p->CreateControls()) {
      // A bar whose controls cannot be made is destroyed and not kept, so the next call tries
      // again.
      DestroyTclControl(p);
      return nullptr;
    }
    p->FFrameColor = kBlack;
    p->FBarColor = kProgressBarColour;
    p->FTextColor = kBlack;
    p->SetParent(frame.form);
    p->SetLeft(24);
    p->SetWidth(452);
    p->SetHeight(16);
    // The bar starts hidden; the page that uses it shows it.
    p->SetVisible(false);
    p->FText->setFontHeight(16);
    p->FText->setAutoSize(false);
    p->FText->setAlignment(TextAlign::centre);
    progressBar_ = p;
  }
  progressBar_->SetTop(top);
  progressBar_->FText->setBounds(24, top + 20, 452, 16);
  return progressBar_;
}

void clSetupPageList::SetProgress(int percent) {
  if (progressBar_ == nullptr) return;
  progressBar_->SetPosition(float(percent));
  processFrameMessages();
}

// The list, and with it its pages, goes here, before Form's destructor removes the elements the
// pages refer to.
TFormSetup::~TFormSetup() { pageList.reset(); }

// --- the uninstaller's start sequence ------------------------------------------------------------------

bool clUninstallPageList::CreatePages() { return CreateSteps(); }

bool clUninstallPageList::Run() {
  if (!loadLanguages || !loadLanguages()) {
    // A fixed English text, since without language tables lookupText has nothing to return.
    ShowError(u"Allocated memory fail !");
    return false;
  }
  // A code without a table of its own leaves the language chosen from the system.
  if (storedLanguage) {
    const std::string code = storedLanguage();
    if (!code.empty()) selectLanguageByCode(code.c_str());
  }
  // The message dialog is made only when none exists yet; because of the short-circuit order, any
  // failure skips the remaining steps and reports through ShowMemoryError.
  if ((msgDialog() == nullptr && !CreateMsgDialog()) || !ApplyFormLayout() || !CreateFrame() ||
      !CreatePages()) {
    ShowMemoryError();
    return false;
  }
  UpdateTexts();
  // A null startPage leaves no page shown.
  SetActivePage(startPage);
  return true;
}

// --- services -----------------------------------------------------------------------------------------

const char16_t* ProductText(int32_t id) { return formatProductText(lookupText(id), u"Velmora"); }

void ShowMemoryError() { ShowError(lookupText(kTextMemoryError)); }

void ShowStepErrorMessage(uint32_t error) {
  if (error == 0) return;
  // Only codes that fit a positive int32_t are looked up as the language's own text ids; larger
  // codes go straight to the system's text.
  if (error <= 0x7FFFFFFFu) {
    if (const char16_t* own = lookupText(int32_t(error))) {
      ShowError(own);
      return;
    }
  }
  std::u16string text = systemMessageText(0, error, nullptr);
  // System message texts usually end in a line break, which is trimmed here along with trailing
  // blanks.
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' '))
    text.pop_back();
  // A code the system has no text for is still an error the user must see.
  if (text.empty()) text = u"Error " + utf16FromUtf8(std::to_string(error));
  ShowError(text.c_str());
}

std::u16string VersionCaption() { return u"Ver " + utf16FromUtf8(versionText(kProductVersion)); }

void setFrameMessagePump(std::function<void()> pump) { gMessagePump = std::move(pump); }

void processFrameMessages() {
  if (gMessagePump) gMessagePump();
}
