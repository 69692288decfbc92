// The wizard frame and the installer's pages on the GUI layer's headless side: step indicators, page
// switching, and the pages driven with the mouse and the shipped setup language tables.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Guiform.h"
#include "Guiheadless.h"
#include "Installpageutil.h"
#include "Licenseutil.h"
#include "Msgdialogutil.h"
#include "Setuppageutil.h"
#include "Stepindicatorsutil.h"
#include "Tablesource.h"
#include "Winmsglistutil.h"

namespace {

std::vector<uint8_t> fileBytes(const std::string& name) {
  // Pictures come from the folder named by VELMORA_SETUP_PICTURES. A missing file gives an empty
  // vector.
  std::ifstream in(std::string(VELMORA_SETUP_PICTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The installer's pictures as its resources hold them (a bitmap resource has no file header).
void provideSetupPictures() {
  // Resource ids paired with picture files, in the form the pages load them.
  const std::pair<int32_t, const char*> bitmaps[] = {{21201, "check-ticked.bmp"},
                                                     {21202, "check-ticked-greyed.bmp"},
                                                     {21203, "check-empty.bmp"},
                                                     {21204, "check-empty-greyed.bmp"},
                                                     {21305, "chevron.bmp"}};
  for (const auto& [id, name] : bitmaps) {
    std::vector<uint8_t> file = fileBytes(name);
    // 14 bytes is the size of a bitmap file header. Dropping it leaves the bytes a bitmap resource
    // holds.
    ASSERT_GT(file.size(), 14u) << name;
    setHeadlessResource(ResourceType::bitmap, id, std::vector<uint8_t>(file.begin() + 14, file.end()));
  }
  const std::pair<int32_t, const char*> pngs[] = {
      {21303, "logo.png"}, {21304, "product-icon.png"}, {21470, "brand.png"}};
  // PNGs are stored whole as binary resources.
  for (const auto& [id, name] : pngs) setHeadlessResource(ResourceType::binres, id, fileBytes(name));
}

// Move, press and release at one point make a complete click. The press passes shiftLeft as its
// modifier.
void clickAt(Form& form, Point at) {
  form.mouse().move(at, 0);
  form.mouse().press(MouseButton::left, at, shiftLeft, false);
  form.mouse().release(MouseButton::left, at, 0);
}

// Integer centre of a control's bounds. For example, left 30 and width 15 give x 37.
Point centreOf(TclCustomControl* c) {
  return {c->GetLeft() + c->GetWidth() / 2, c->GetTop() + c->GetHeight() / 2};
}
Point centreOf(const Element* e) { return {e->left() + e->width() / 2, e->top() + e->height() / 2}; }

// --- step indicators ----------------------------------------------------------------------------------

TEST(StepIndicators, LayoutAndSteps) {
  provideSetupPictures();
  Form form;
  std::unique_ptr<StepIndicators> steps(CreateStepIndicators(&form));
  ASSERT_TRUE(steps != nullptr);
  ASSERT_EQ(steps->items.size(), 3u);
  // Successive steps are 51 pixels apart, and each separator sits 20 pixels left of its indicator.
  // A separator at y 106, 10 high, lies inside the 23-high indicator at y 100.
  const int separators[] = {32, 83, 134};
  const int indicators[] = {52, 103, 154};
  for (int i = 0; i < 3; ++i) {
    const StepIndicatorItem& item = steps->items[i];
    EXPECT_EQ(item.separator->bounds(), (Rect{separators[i], 106, 12, 10})) << i;
    EXPECT_EQ(item.shape->bounds(), (Rect{indicators[i], 100, 23, 23})) << i;
    EXPECT_EQ(item.number->bounds(), item.shape->bounds()) << i;
    // Each number label reads "1", "2" or "3", one per step.
    EXPECT_EQ(item.number->text(), std::u16string(1, char16_t(u'1' + i)));
    EXPECT_FALSE(item.shape->visible() || item.number->visible() || item.separator->visible());
  }

  // With step 2 current, all three are visible. Only the current one gets the lighter red; the
  // others get the darker one.
  SetStep(steps.get(), 2);
  for (int i = 0; i < 3; ++i) {
    const StepIndicatorItem& item = steps->items[i];
    EXPECT_TRUE(item.shape->visible() && item.number->visible()) << i;
    // The first step never has a separator before it.
    EXPECT_EQ(item.separator->visible(), i != 0) << i;
    const Colour fill = i == 1 ? rgb(204, 51, 51) : rgb(163, 0, 0);
    EXPECT_EQ(item.shape->brushColour(), fill) << i;
    EXPECT_EQ(item.shape->penColour(), fill) << i;
  }

  // Step 0 hides every indicator.
  SetStep(steps.get(), 0);
  for (const StepIndicatorItem& item : steps->items) {
    EXPECT_FALSE(item.shape->visible() || item.number->visible() || item.separator->visible());
  }
}

// --- page list ----------------------------------------------------------------------------------------

struct Journal {
  // Calls are recorded as "page.Method" strings, in the order they were made.
  std::vector<std::string> calls;
};

// Create returns the creates flag so a failing Create can be tested. onShow runs inside Show,
// letting a test call back into the list in the middle of a switch.
class RecordingPage : public clCustomPage {
 public:
  RecordingPage(Journal& j, std::string name, bool creates = true)
      : j_(j), name_(std::move(name)), creates_(creates) {}
  bool Create() override {
    j_.calls.push_back(name_ + ".Create");
    return creates_;
  }
  void Show() override {
    j_.calls.push_back(name_ + ".Show");
    if (onShow) onShow();
  }
  void Hide() override { j_.calls.push_back(name_ + ".Hide"); }
  void UpdateTexts() override { j_.calls.push_back(name_ + ".UpdateTexts"); }
  std::function<void()> onShow;

 private:
  Journal& j_;
  std::string name_;
  bool creates_;
};

class PlainPageList : public clSetupPageList {
 public:
  // Builds only the step indicators, so pages can be added and switched with no real pages behind
  // them.
  bool CreatePages() override { return CreateSteps(); }
  bool Run() override { return true; }
};

TEST(PageList, AddPageCreatesAndHidesAndSwitchesHideOldThenShowNew) {
  Journal j;
  Form form;
  PlainPageList list;
  list.frame.form = &form;
  ASSERT_TRUE(list.CreatePages());
  // A null page is rejected.
  EXPECT_FALSE(AddPage(&list, nullptr));
  auto* a = new RecordingPage(j, "a");
  auto* b = new RecordingPage(j, "b");
  // Only page a has a step; b keeps the default of no step.
  a->stepNumber = 1;
  ASSERT_TRUE(AddPage(&list, a));
  ASSERT_TRUE(AddPage(&list, b));
  EXPECT_FALSE(AddPage(&list, new RecordingPage(j, "c", false)));  // owned by the list all the same
  EXPECT_EQ(a->owner, &list);
  // A successful add creates the page and then hides it. A failing Create stops before Hide.
  EXPECT_EQ(j.calls, (std::vector<std::string>{"a.Create", "a.Hide", "b.Create", "b.Hide", "c.Create"}));

  j.calls.clear();
  EXPECT_TRUE(list.SetActivePage(a));
  EXPECT_TRUE(list.SetActivePage(a));  // already active: nothing happens
  EXPECT_TRUE(list.steps->items[0].shape->visible());
  EXPECT_TRUE(list.SetActivePage(b));
  // A switch brings the new page's texts up to date before showing it. The old page is hidden
  // first.
  EXPECT_EQ(j.calls,
            (std::vector<std::string>{"a.UpdateTexts", "a.Show", "a.Hide", "b.UpdateTexts", "b.Show"}));
  // A page without a step hides the indicators.
  EXPECT_FALSE(list.steps->items[0].shape->visible());  // b has no step
  EXPECT_EQ(list.activePage, b);
}

TEST(PageList, SwitchDuringASwitchIsRefusedAndChangesOnlyTheSteps) {
  Journal j;
  Form form;
  PlainPageList list;
  list.frame.form = &form;
  ASSERT_TRUE(list.CreatePages());
  auto* a = new RecordingPage(j, "a");
  auto* b = new RecordingPage(j, "b");
  auto* c = new RecordingPage(j, "c");
  a->stepNumber = 1;
  b->stepNumber = 2;
  c->stepNumber = 3;
  for (auto* p : {a, b, c}) ASSERT_TRUE(AddPage(&list, p));
  bool refused = false;
  bool switched = false;
  // Without clearing the guard the inner switch is refused; with it, it goes through.
  b->onShow = [&] { refused = !list.SetActivePage(c); };
  ASSERT_TRUE(list.SetActivePage(b));
  EXPECT_TRUE(refused);
  EXPECT_EQ(list.activePage, b);
  // The guard is back to zero once the outer switch ends.
  EXPECT_EQ(list.switching, 0);
  // The refused switch had already set step 3 before refusing.
  EXPECT_EQ(list.steps->items[2].shape->brushColour(), rgb(204, 51, 51));  // the refused switch lit 3

  b->onShow = nullptr;
  c->onShow = [&] {
    // Clearing the guard inside Show lets the nested switch to a go through.
    list.switching = 0;
    switched = list.SetActivePage(a);
  };
  j.calls.clear();
  ASSERT_TRUE(list.SetActivePage(c));
  EXPECT_TRUE(switched);
  EXPECT_EQ(list.activePage, a);
  // b was active, so the journal starts with its Hide. c is shown and then hidden again by the
  // nested switch.
  EXPECT_EQ(j.calls, (std::vector<std::string>{"b.Hide", "c.UpdateTexts", "c.Show", "c.Hide", "a.UpdateTexts",
                                               "a.Show"}));
  EXPECT_EQ(list.steps->items[0].shape->brushColour(), rgb(204, 51, 51));
}

// The uninstaller's start sequence, with one page of its own.
class OnePageUninstallList : public clUninstallPageList {
 public:
  explicit OnePageUninstallList(Journal& j) : j_(j) {}
  // The base pages come first; a failure there stops before the start page is added. The page is
  // then owned by the list through AddPage.
  bool CreatePages() override {
    if (!clUninstallPageList::CreatePages()) return false;
    startPage = new RecordingPage(j_, "start");
    startPage->stepNumber = 1;
    return AddPage(this, startPage);
  }

 private:
  Journal& j_;
};

TEST(UninstallPageList, StartsInTheStoredLanguageOrElseTheSystemOne) {
  provideSetupPictures();
  struct Case {
    const char* stored;
    const char* language;
  };
  // Stored codes with a table are used as they are. An empty or unknown code falls back to the
  // loader's default, CHT.
  const Case cases[] = {{"DEU", "DEU"}, {"CHS", "CHS"}, {"", "CHT"}, {"XYZ", "CHT"}};
  for (const Case& c : cases) {
    Journal j;
    TFormSetup form;
    auto list = std::make_unique<OnePageUninstallList>(j);
    // The raw pointer stays valid while the form owns the list, until the reset at the end of each
    // case.
    OnePageUninstallList* pages = list.get();
    list->frame.form = &form;
    list->loadLanguages = [] { return createLanguageTables(tableSource(), "CHT"); };
    list->storedLanguage = [&c] { return std::string(c.stored); };
    form.pageList = std::move(list);
    ASSERT_TRUE(pages->Run()) << c.stored;
    EXPECT_STREQ(currentLanguageCode(), c.language) << c.stored;
    EXPECT_EQ(pages->activePage, pages->startPage);
    EXPECT_EQ(j.calls,
              (std::vector<std::string>{"start.Create", "start.Hide", "start.UpdateTexts", "start.Show"}));
    EXPECT_TRUE(pages->steps->items[0].shape->visible());
    // The form's font character set follows the chosen language.
    EXPECT_EQ(form.font().charset, languageCharset()) << c.stored;
    // Language tables and the message dialog are global, so they are torn down in every case, not
    // just once.
    form.pageList.reset();
    DestroyMsgDialog();
    destroyLanguageTables();
  }
}

// --- the installer's pages ------------------------------------------------------------------------------

std::vector<uint8_t> utf16(std::u16string_view text) {
  // Little-endian UTF-16 with its byte-order mark. For example, u"A" gives FF FE 41 00.
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  for (char16_t u : text) {
    bytes.push_back(uint8_t(u & 0xFF));
    bytes.push_back(uint8_t(u >> 8));
  }
  return bytes;
}

class InstallWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    provideSetupPictures();
    // In headless mode, a modal dialog calls this handler instead of blocking. It records the
    // dialog's message and accepts or declines it according to answerYes.
    setHeadlessModalHandler([this](Form& f) {
      questions.push_back(msgDialog()->message->text());
      if (answerYes) {
        msgDialogController()->Accept();
      } else {
        msgDialogController()->Decline();
      }
      (void)f;
    });
  }
  void TearDown() override {
    // The form owns the page list, so it goes first; the global dialog, tables and handler follow.
    form.reset();
    DestroyMsgDialog();
    destroyLanguageTables();
    setHeadlessModalHandler(nullptr);
  }

  // The wizard started with the shipped tables (only English when onlyEnglish).
  void start(bool onlyEnglish = false) {
    InstallRoutines r;
    r.environment = [] { return EnvironmentVerdict{true, true, nullptr}; };
    r.installFolder = [] { return std::u16string(u"C:\\Program Files\\Velmora"); };
    // The routines are lambdas over fixture fields. A test changes replace, installResult or
    // licences before pressing a button to steer the outcome.
    r.askReplaceVersion = [this] { return replace; };
    r.installProduct = [this](bool desktop, bool*) {
      desktops.push_back(desktop);
      return installResult;
    };
    r.requestCancel = [this] { ++cancels; };
    r.licenceText = [this] {
      // Licence resources come from the licences map. An unknown id gives an empty span, and a
      // null text gives an empty string.
      const LicenseText t = loadLicenseText([this](uint32_t id) {
        auto it = licences.find(id);
        return it != licences.end() ? std::span<const uint8_t>(it->second) : std::span<const uint8_t>();
      });
      return std::u16string(t.text() != nullptr ? t.text() : u"");
    };
    form = std::make_unique<TFormSetup>();
    auto list = std::make_unique<clInstallPageList>(r);
    pages = list.get();
    list->frame.form = form.get();
    list->loadLanguages = [onlyEnglish] {
      LanguageResourceSource all = tableSource();
      if (!onlyEnglish) return createLanguageTables(all, "ENG");
      // Only resource 21000 is offered, so just one language table is created.
      return createLanguageTables(
          [all](uint32_t id) { return id == 21000 ? all(id) : std::span<const uint8_t>(); }, "ENG");
    };
    form->pageList = std::move(list);
    // Run builds and shows the first page. The form is shown only after it succeeds.
    ASSERT_TRUE(pages->Run());
    form->show();
  }

  void press(TclBoxCaptionButton* b) { clickAt(*form, centreOf(b)); }
  SetupFrame& frame() { return pages->frame; }
  clPageInstallStart& startPage() { return *pages->startPage; }
  std::u16string title() { return frame().titleLabel->text(); }

  std::unique_ptr<TFormSetup> form;
  clInstallPageList* pages = nullptr;
  // The English and Chinese agreements as UTF-16 resources with a byte-order mark.
  std::map<uint32_t, std::vector<uint8_t>> licences = {{21100, utf16(u"English agreement\r\n")},
                                                       {21101, utf16(u"中文授權\r\n")}};
  bool answerYes = false;
  bool replace = true;
  uint32_t installResult = 0;
  int cancels = 0;
  std::vector<bool> desktops;
  std::vector<std::u16string> questions;
};

TEST_F(InstallWizardTest, StartPageFrameAndInstallFollowsTheAcceptBoxAcrossPages) {
  start();
  EXPECT_EQ(title(), u"Welcome to the Setup Wizard");
  EXPECT_EQ(frame().leftButton->FCaptionLabel->text(), u"Options");
  EXPECT_EQ(frame().middleButton->FCaptionLabel->text(), u"Install");
  EXPECT_EQ(frame().rightButton->FCaptionLabel->text(), u"Quit");
  EXPECT_EQ(frame().versionLabel->text(), u"Ver 1.03.02");
  EXPECT_GE(frame().versionLabel->left(), 128);
  EXPECT_EQ(frame().versionLabel->top(), 4);
  EXPECT_EQ(frame().titleLabel->bounds(), (Rect{80, 44, 412, frame().titleLabel->height()}));
  EXPECT_EQ(frame().logoImage->bounds(), (Rect{166, 140, 300, 72}));
  EXPECT_EQ(pages->iconImage->bounds(), (Rect{22, 30, 44, 44}));
  EXPECT_EQ(form->clientWidth(), 500);
  EXPECT_EQ(form->clientHeight(), 400);
  EXPECT_EQ(frame().middleButton->GetTop(), 368);
  EXPECT_EQ(startPage().brandLogo->bounds(), (Rect{26, 188, 130, 24}));
  EXPECT_EQ(startPage().acceptCheck->GetLeft(), 30);
  EXPECT_EQ(startPage().acceptCheck->GetTop(), 260);
  EXPECT_EQ(startPage().licenceLink->left(), 50);
  // The box's one font: the first table that needs a character set of its own (Big5) sets it.
  EXPECT_EQ(startPage().languageCombo->font().charset, 136);
  EXPECT_EQ(frame().leftButton->GetLeft(), 10);
  // The form is 500 wide and the buttons 100, with 10-pixel gaps: Quit at 390, and Install at 390
  // - 100 - 10 = 280.
  EXPECT_EQ(frame().rightButton->GetLeft(), 500 - 100 - 10);
  EXPECT_EQ(frame().middleButton->GetLeft(), 390 - 100 - 10);
  EXPECT_TRUE(pages->steps->items[0].shape->visible());
  EXPECT_TRUE(startPage().languageCombo->visible());
  EXPECT_EQ(startPage().languageCombo->left(), startPage().languageLabel->bounds().right() + 8);
  EXPECT_EQ(startPage().languageCombo->count(), 4);

  // Install stays disabled until the accept box is ticked. Each click toggles it.
  EXPECT_FALSE(frame().middleButton->GetEnabled());
  press(frame().middleButton);  // disabled: nothing happens
  EXPECT_EQ(pages->activePage, pages->startPage);
  clickAt(*form, centreOf(startPage().acceptCheck));
  EXPECT_TRUE(frame().middleButton->GetEnabled());
  clickAt(*form, centreOf(startPage().acceptCheck));
  EXPECT_FALSE(frame().middleButton->GetEnabled());
  clickAt(*form, centreOf(startPage().acceptCheck));

  // On the start page the left button opens Options; on the options page it goes back.
  press(frame().leftButton);
  ASSERT_EQ(pages->activePage, pages->optionsPage);
  EXPECT_EQ(title(), u"Options");
  EXPECT_EQ(pages->optionsPage->location->path->text(), u"C:\\Program Files\\Velmora");
  EXPECT_TRUE(pages->optionsPage->location->path->visible());
  EXPECT_FALSE(frame().middleButton->GetVisible() || frame().rightButton->GetVisible());
  EXPECT_FALSE(startPage().acceptCheck->GetVisible());
  EXPECT_TRUE(startPage().brandLogo->visible());  // stays on every page
  EXPECT_FALSE(pages->steps->items[0].shape->visible());
  press(frame().leftButton);  // < Back
  ASSERT_EQ(pages->activePage, pages->startPage);
  // The tick survives the round trip through the options page.
  EXPECT_TRUE(IsChecked(startPage().acceptCheck));
  EXPECT_TRUE(frame().middleButton->GetEnabled());
}

TEST_F(InstallWizardTest, OneLanguageTableShowsNoLanguageChoice) {
  // With only the English table, the language label and box are hidden and the licence link stays.
  start(true);
  EXPECT_FALSE(startPage().languageLabel->visible());
  EXPECT_FALSE(startPage().languageCombo->visible());
  EXPECT_TRUE(startPage().licenceLink->visible());
}

TEST_F(InstallWizardTest, GermanSwitchesEveryTextAtOnceAndTheLicenceIsEnglish) {
  start();
  ComboBox* combo = startPage().languageCombo;
  int german = -1;
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i) == u"Deutsch") german = i;
  }
  ASSERT_GE(german, 0);
  // setItemIndex does not fire the change handler, so the test calls it directly.
  combo->setItemIndex(german);
  combo->onChange();
  EXPECT_STREQ(currentLanguageCode(), "DEU");
  EXPECT_EQ(title(), std::u16string(lookupText(20032)));
  EXPECT_NE(title(), u"Welcome to the Setup Wizard");
  EXPECT_EQ(frame().leftButton->FCaptionLabel->text(), std::u16string(lookupText(20030)));
  EXPECT_EQ(frame().middleButton->FCaptionLabel->text(), std::u16string(lookupText(20031)));
  EXPECT_EQ(frame().rightButton->FCaptionLabel->text(), std::u16string(lookupText(20020)));
  EXPECT_EQ(startPage().languageLabel->text(), std::u16string(lookupText(20007)));
  EXPECT_EQ(startPage().licenceLink->text(), std::u16string(lookupText(20033)));
  EXPECT_EQ(startPage().languageCombo->left(), startPage().languageLabel->bounds().right() + 8);

  clickAt(*form, centreOf(startPage().licenceLink));
  ASSERT_EQ(pages->activePage, pages->licencePage);
  // The map holds no German agreement, and the memo shows the English one.
  EXPECT_EQ(pages->licencePage->licenceMemo->text(), u"English agreement\r\n");
  EXPECT_TRUE(pages->licencePage->licenceMemo->verticalScrollBar());
  EXPECT_TRUE(pages->licencePage->licenceMemo->readOnly());
}

TEST_F(InstallWizardTest, LicenceLinkStaysPurpleAndTheChineseAgreementFollowsTheLanguage) {
  start();
  // The link starts blue and turns purple once it has been followed. The colour survives a change
  // of language.
  EXPECT_EQ(startPage().licenceLink->font().colour, rgb(0, 0, 255));
  clickAt(*form, centreOf(startPage().licenceLink));
  ASSERT_EQ(pages->activePage, pages->licencePage);
  EXPECT_EQ(title(), u"Licensing Agreement of Velmora ");
  EXPECT_EQ(pages->licencePage->licenceMemo->text(), u"English agreement\r\n");
  press(frame().leftButton);
  ASSERT_EQ(pages->activePage, pages->startPage);
  EXPECT_EQ(startPage().licenceLink->font().colour, rgb(128, 0, 128));

  // The second item is the CHT table, and the link font takes its Big5 character set.
  startPage().languageCombo->setItemIndex(1);  // the second table: Traditional Chinese
  startPage().languageCombo->onChange();
  EXPECT_STREQ(currentLanguageCode(), "CHT");
  EXPECT_EQ(startPage().licenceLink->font().colour, rgb(128, 0, 128));
  EXPECT_EQ(startPage().licenceLink->font().charset, 136);
  clickAt(*form, centreOf(startPage().licenceLink));
  EXPECT_EQ(pages->licencePage->licenceMemo->text(), u"中文授權\r\n");
}

TEST_F(InstallWizardTest, QuitAsksAndOnlyYesCloses) {
  start();
  form->show();
  // Quit asks first. A No keeps the form and its page as they were; only a Yes hides the form.
  press(frame().rightButton);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], u"Velmora setup is not complete. Are you sure you want to quit?");
  EXPECT_TRUE(form->visible());
  EXPECT_EQ(pages->activePage, pages->startPage);
  EXPECT_EQ(title(), u"Welcome to the Setup Wizard");
  answerYes = true;
  press(frame().rightButton);
  EXPECT_FALSE(form->visible());
}

TEST_F(InstallWizardTest, InstallEndsOnTheFinalPageWhoseDoneCloses) {
  start();
  clickAt(*form, centreOf(startPage().acceptCheck));
  press(frame().leftButton);
  // Unticking the desktop box on the options page must reach the install routine as false.
  clickAt(*form, centreOf(pages->optionsPage->desktopCheck));  // untick the desktop shortcut
  press(frame().leftButton);
  press(frame().middleButton);
  EXPECT_EQ(desktops, std::vector<bool>{false});
  ASSERT_EQ(pages->activePage, pages->finalPage);
  EXPECT_EQ(title(), u"Installation complete.");
  // On the final page the progress bar is at 100 and hidden, and step 3 is lit.
  EXPECT_EQ(pages->ProgressBar()->GetPosition(), 100.0f);
  EXPECT_FALSE(pages->ProgressBar()->GetVisible());
  EXPECT_TRUE(pages->steps->items[2].shape->visible());
  EXPECT_EQ(pages->steps->items[2].shape->brushColour(), rgb(204, 51, 51));
  // Done moves to 500 - 100 - 16 = 384, and the other two buttons are hidden.
  EXPECT_EQ(frame().rightButton->GetLeft(), 500 - 100 - 16);
  EXPECT_EQ(frame().rightButton->FCaptionLabel->text(), u"Done");
  EXPECT_FALSE(frame().leftButton->GetVisible() || frame().middleButton->GetVisible());
  EXPECT_TRUE(questions.empty());
  press(frame().rightButton);
  EXPECT_FALSE(form->visible());
}

TEST_F(InstallWizardTest, CancelErrorAndDeclinedReplacementReturnToTheStartPage) {
  start();
  clickAt(*form, centreOf(startPage().acceptCheck));
  struct Case {
    bool replace;
    uint32_t result;
    size_t installs;
    std::u16string message;  // empty: no message
  };
  // The cases run in turn on one form, so the install count is cumulative. 1223 is the Win32
  // cancel code and ends silently. 5 has no text on this side and shows "Error 5". 20012 shows its
  // own text with the placeholders unfilled. A declined replacement never calls the install, so
  // the count stays at 3.
  const Case cases[] = {
      {true, 1223, 1, u""},                          // cancelled: back without a word
      {true, 5, 2, u"Error 5"},                      // no system text on this side
      {true, 20012, 3, u"%s does not support %s."},  // a code with a text of its own
      {false, 0, 3, u""},                            // replacement declined: nothing installed
  };
  for (const Case& c : cases) {
    questions.clear();
    replace = c.replace;
    installResult = c.result;
    press(frame().middleButton);
    EXPECT_EQ(pages->activePage, pages->startPage) << c.result;
    EXPECT_EQ(desktops.size(), c.installs);
    EXPECT_EQ(questions,
              c.message.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.message});
    // After each failure the switch guard is clear and the start page is usable again.
    EXPECT_EQ(pages->switching, 0);
    EXPECT_EQ(title(), u"Welcome to the Setup Wizard");
    EXPECT_TRUE(frame().middleButton->GetVisible() && frame().middleButton->GetEnabled());
    EXPECT_TRUE(IsChecked(startPage().acceptCheck));
    EXPECT_FALSE(pages->ProgressBar()->GetVisible());
  }
  // Install pressed again completes.
  replace = true;
  installResult = 0;
  press(frame().middleButton);
  EXPECT_EQ(pages->activePage, pages->finalPage);
}

TEST_F(InstallWizardTest, CancelDuringTheInstallationOnlySetsTheFlag) {
  // The routine itself presses Cancel, as the user does while it waits.
  start();
  clickAt(*form, centreOf(startPage().acceptCheck));
  // pages->routines holds the list's own routines, so the install routine is replaced after start.
  pages->routines.installProduct = [this](bool, bool*) {
    EXPECT_EQ(title(), u"Installing...");
    EXPECT_TRUE(pages->ProgressBar()->GetVisible());
    EXPECT_EQ(frame().rightButton->FCaptionLabel->text(), u"Cancel");
    EXPECT_FALSE(frame().middleButton->GetVisible() || frame().leftButton->GetVisible());
    // Each press while installing only calls requestCancel. The page stays the progress page, as
    // the next check shows.
    press(frame().rightButton);
    press(frame().rightButton);
    EXPECT_EQ(pages->activePage, pages->progressPage);
    // A non-zero cancel count makes the routine report the cancel code, 1223.
    return cancels > 0 ? 1223u : 0u;
  };
  press(frame().middleButton);
  EXPECT_EQ(cancels, 2);
  EXPECT_EQ(pages->activePage, pages->startPage);
  EXPECT_TRUE(questions.empty());
}

TEST_F(InstallWizardTest, ClosingTheWindowDuringTheInstallationCancelsIt) {
  // Otherwise a close wait for an eraser that refuses would go on with no window to cancel it from.
  start();
  clickAt(*form, centreOf(startPage().acceptCheck));
  pages->routines.installProduct = [this](bool, bool*) {
    // Closing the form while the routine runs calls requestCancel once. The install then ends as
    // cancelled and the form stays closed.
    form->close();
    return cancels > 0 ? 1223u : 0u;
  };
  press(frame().middleButton);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(form->visible());
  EXPECT_NE(pages->activePage, pages->finalPage);
  // Closed elsewhere, nothing is cancelled.
  form->show();
  // answerYes is false, so Quit is declined. Closing from the start page afterwards must not
  // cancel anything.
  press(frame().rightButton);  // Quit, answered No
  form->close();
  EXPECT_EQ(cancels, 1);
}

TEST_F(InstallWizardTest, UnsupportedWindowsStopsWithItsName) {
  answerYes = true;
  form = std::make_unique<TFormSetup>();
  InstallRoutines r;
  // A refused environment carries the name of the Windows version.
  r.environment = [] { return EnvironmentVerdict{false, false, "Windows 2000"}; };
  auto list = std::make_unique<clInstallPageList>(r);
  list->frame.form = form.get();
  list->loadLanguages = [] { return createLanguageTables(tableSource(), "ENG"); };
  // Run fails after showing the refusal text. With answerYes set, the dialog is accepted, and no
  // start page is built.
  EXPECT_FALSE(list->Run());
  EXPECT_EQ(questions, std::vector<std::u16string>{u"Velmora does not support Windows 2000."});
  EXPECT_EQ(list->startPage, nullptr);
}

}  // namespace
