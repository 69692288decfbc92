// The installer's wizard on a real window under Wine, driven with synthetic input, with the real
// routines in a throw-away prefix (the carried programs are stand-ins): every page, the language
// change, the questions, an error, Cancel during the close wait and a full installation.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Guiapplication.h"
#include "Guitestdriver.h"
#include "Installprocessutil.h"
#include "Installwizard.h"
#include "Msgdialogutil.h"
#include "Regutil.h"
#include "Setupprocessutil.h"
#include "Setupwide.h"
#include "Shellfolderutil.h"
#include "Standinprocess.h"
#include "Winmsglistutil.h"

namespace {

HWND windowOf(Form& form) { return static_cast<HWND>(form.handle()); }
bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
std::wstring defaultFolder() { return programFilesFolderW() + L"\\Velmora"; }

// Runs act once condition holds, from a timer, so also inside a modal loop or a routine's waits.
struct Pending {
  std::function<bool()> condition;
  std::function<void()> act;
  bool done = false;
};
std::vector<std::shared_ptr<Pending>> gPending;

void CALLBACK pendingTimer(HWND, UINT, UINT_PTR id, DWORD) {
  for (auto& p : gPending) {
    if (p->done || !p->condition()) continue;
    p->done = true;
    KillTimer(nullptr, id);
    p->act();
    return;
  }
}

std::shared_ptr<Pending> when(std::function<bool()> condition, std::function<void()> act) {
  auto p = std::make_shared<Pending>(Pending{std::move(condition), std::move(act)});
  gPending.push_back(p);
  SetTimer(nullptr, 0, 150, pendingTimer);
  return p;
}

bool dialogShown() {
  const MsgDialog* d = msgDialog();
  return d != nullptr && IsWindowVisible(static_cast<HWND>(d->form->handle())) != FALSE;
}

void pressDialog(bool yes) {
  const MsgDialog* d = msgDialog();
  TclBoxCaptionButton* b = yes ? d->firstButton : d->secondButton;
  click(*d->form, {b->GetLeft() + 50, b->GetTop() + 12});
}

class InstallWizardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closing the wizard of an earlier test ended the program's loops (and left their quit message).
    application().setTerminated(false);
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    resetInstallFolder();
    form = std::make_unique<TFormSetup>();
    pages = createInstallWizard(*form);
    if (auto tables = languages()) pages->loadLanguages = tables;
    Form::setMainForm(form.get());
    ASSERT_TRUE(pages->Run());
    // The start language is the system's; the tests start in English.
    ASSERT_TRUE(selectLanguageByCode("ENG"));
    pages->UpdateTexts();
    form->show();
    pumpMessages(200);
  }
  void TearDown() override {
    for (auto& p : gPending) p->done = true;
    gPending.clear();
    releaseInstallWizard();
    Form::setMainForm(nullptr);
    form.reset();
    DestroyMsgDialog();
    destroyLanguageTables();
  }
  // An installation of version 2.00.00 on record: the replace question comes.
  void storeNewerVersion() {
    HKEY key = nullptr;
    ASSERT_EQ(openOrCreateKeyW(HKEY_LOCAL_MACHINE, L"Software\\NUVANT\\Velmora", &key), 0u);
    ASSERT_EQ(writeDwordIfChanged(key, L"Version", 20000), 0u);
    RegCloseKey(key);
  }
  // The language tables the wizard loads; none: the program's own.
  virtual std::function<bool()> languages() { return nullptr; }
  void press(TclBoxCaptionButton* b) { click(*form, {b->GetLeft() + 50, b->GetTop() + 12}); }
  void clickElement(const Element* e) {
    click(*form, {e->left() + e->width() / 2, e->top() + e->height() / 2});
  }
  void clickControl(TclCustomControl* c) {
    click(*form, {c->GetLeft() + c->GetWidth() / 2, c->GetTop() + c->GetHeight() / 2});
  }
  void shot(const std::string& name) {
    pumpMessages(150);
    EXPECT_FALSE(saveScreenshot(*form, name).empty()) << name;
  }
  void choose(const char16_t* language) {
    ComboBox* combo = pages->startPage->languageCombo;
    for (int i = 0; i < combo->count(); ++i) {
      if (combo->itemText(i) == language) chooseItem(*combo, i);
    }
    pumpMessages(100);
  }
  SetupFrame& frame() { return pages->frame; }
  std::u16string title() { return frame().titleLabel->text(); }
  bool formShown() { return IsWindowVisible(windowOf(*form)) != FALSE; }

  std::unique_ptr<TFormSetup> form;
  clInstallPageList* pages = nullptr;
};

TEST_F(InstallWizardWindow, PagesLanguagesLicenceLinkAndTheQuitQuestion) {
  clPageInstallStart& start = *pages->startPage;
  EXPECT_FALSE(frame().middleButton->GetEnabled());
  shot("install-start-eng");
  clickControl(start.acceptCheck);
  EXPECT_TRUE(frame().middleButton->GetEnabled());

  press(frame().leftButton);
  ASSERT_EQ(pages->activePage, pages->optionsPage);
  EXPECT_EQ(pages->optionsPage->location->path->text(), u16Of(defaultFolder()));
  shot("install-options-eng");
  press(frame().leftButton);
  EXPECT_TRUE(IsChecked(start.acceptCheck));
  EXPECT_TRUE(frame().middleButton->GetEnabled());

  clickElement(start.licenceLink);
  ASSERT_EQ(pages->activePage, pages->licencePage);
  EXPECT_NE(pages->licencePage->licenceMemo->text().find(u"Velmora"), std::u16string::npos);
  shot("install-licence-eng");
  press(frame().leftButton);

  // German: every text at once; the agreement stays English; the visited link stays purple.
  choose(u"Deutsch");
  EXPECT_STREQ(currentLanguageCode(), "DEU");
  EXPECT_EQ(title(), std::u16string(lookupText(20032)));
  EXPECT_EQ(frame().middleButton->FCaptionLabel->text(), std::u16string(lookupText(20031)));
  EXPECT_EQ(start.licenceLink->font().colour, rgb(128, 0, 128));
  shot("install-start-deu");
  const std::u16string english = pages->licencePage->licenceMemo->text();
  clickElement(start.licenceLink);
  EXPECT_EQ(pages->licencePage->licenceMemo->text(), english);
  press(frame().leftButton);

  choose(u"繁體中文");
  EXPECT_STREQ(currentLanguageCode(), "CHT");
  shot("install-start-cht");
  for (int i = 0; i < start.languageCombo->count(); ++i) {
    if (start.languageCombo->itemText(i) != u"English" && start.languageCombo->itemText(i) != u"Deutsch" &&
        start.languageCombo->itemText(i) != std::u16string(u"繁體中文")) {
      chooseItem(*start.languageCombo, i);
    }
  }
  EXPECT_STREQ(currentLanguageCode(), "CHS");
  clickElement(start.licenceLink);
  EXPECT_NE(pages->licencePage->licenceMemo->text(), english);
  shot("install-licence-chs");
  press(frame().leftButton);

  choose(u"English");
  // The quit question: No leaves the page as it was, Yes closes.
  when(dialogShown, [] {
    pumpMessages(150);
    EXPECT_FALSE(saveScreenScreenshot("screen-install-quit-question").empty());
    pressDialog(false);
  });
  press(frame().rightButton);
  EXPECT_TRUE(formShown());
  EXPECT_EQ(pages->activePage, pages->startPage);
  EXPECT_TRUE(IsChecked(start.acceptCheck));
  EXPECT_EQ(title(), u"Welcome to the Setup Wizard");
  when(dialogShown, [] { pressDialog(true); });
  press(frame().rightButton);
  EXPECT_FALSE(formShown());
  EXPECT_FALSE(exists(defaultFolder()));
}

TEST_F(InstallWizardWindow, KeysOnLaterPagesDoNotChangeTheHiddenLanguageBox) {
  // The box had the keyboard focus on the start page; an arrow key on the options page must not
  // choose another language unseen, which the box would then show over texts of the old one.
  ComboBox* combo = pages->startPage->languageCombo;
  const HWND box = static_cast<HWND>(combo->handle());
  SetForegroundWindow(windowOf(*form));
  SetFocus(box);
  pumpMessages(100);
  const int shown = combo->itemIndex();
  const auto arrowDown = [] {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_DOWN;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
    pumpMessages(150);
  };
  // The window loses the activation with the box focused (another program, a message) and gets it
  // back on a later page: the focus must not go back to the hidden box either.
  SendMessageW(windowOf(*form), WM_ACTIVATE, WA_INACTIVE, 0);
  press(frame().leftButton);
  ASSERT_EQ(pages->activePage, pages->optionsPage);
  arrowDown();
  SendMessageW(windowOf(*form), WM_ACTIVATE, WA_ACTIVE, 0);
  arrowDown();
  press(frame().leftButton);
  ASSERT_EQ(pages->activePage, pages->startPage);
  EXPECT_EQ(combo->itemIndex(), shown);
  EXPECT_STREQ(currentLanguageCode(), "ENG");
}

TEST_F(InstallWizardWindow, ANewerVersionAsksAndNoLeavesTheMachineAlone) {
  ASSERT_NO_FATAL_FAILURE(storeNewerVersion());
  clickControl(pages->startPage->acceptCheck);
  std::u16string question;
  when(dialogShown, [&] {
    question = msgDialog()->message->text();
    pumpMessages(150);
    EXPECT_FALSE(saveScreenScreenshot("screen-install-replace-question").empty());
    pressDialog(false);
  });
  press(frame().middleButton);
  EXPECT_EQ(question,
            u"Velmora Version 2.00.00 is already installed. Do you want to replace Version 1.03.02 ?");
  EXPECT_EQ(pages->activePage, pages->startPage);
  EXPECT_FALSE(exists(defaultFolder()));
  EXPECT_EQ(readStringValueW(HKEY_LOCAL_MACHINE,
                             L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora",
                             L"UninstallString", nullptr, RegView::view32),
            L"");
  deleteKeyTreeW(HKEY_LOCAL_MACHINE, L"Software\\NUVANT");
}

TEST_F(InstallWizardWindow, TheWindowClosedUnderTheReplaceQuestionInstallsNothing) {
  // Yes after the window has gone would install with no window left to cancel from.
  ASSERT_NO_FATAL_FAILURE(storeNewerVersion());
  clickControl(pages->startPage->acceptCheck);
  when(dialogShown, [this] {
    SendMessageW(windowOf(*form), WM_CLOSE, 0, 0);
    pumpMessages(50);
    pressDialog(true);
  });
  press(frame().middleButton);
  EXPECT_FALSE(formShown());
  EXPECT_EQ(pages->activePage, pages->startPage);
  EXPECT_FALSE(exists(defaultFolder()));
  deleteKeyTreeW(HKEY_LOCAL_MACHINE, L"Software\\NUVANT");
}

TEST_F(InstallWizardWindow, AnInstallErrorIsShownAndLeadsBackToTheStart) {
  // A file where the install folder must go.
  HANDLE blocker = CreateFileW(defaultFolder().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
  CloseHandle(blocker);
  clickControl(pages->startPage->acceptCheck);
  std::u16string message;
  when(dialogShown, [&] {
    message = msgDialog()->message->text();
    EXPECT_FALSE(msgDialog()->secondButton->GetVisible());
    pumpMessages(150);
    EXPECT_FALSE(saveScreenScreenshot("screen-install-error").empty());
    pressDialog(true);
  });
  press(frame().middleButton);
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(pages->activePage, pages->startPage);
  EXPECT_EQ(title(), u"Welcome to the Setup Wizard");
  DeleteFileW(defaultFolder().c_str());
}

TEST_F(InstallWizardWindow, CancelWhileTheEraserRefusesThenAFullInstallationAndDone) {
  StandinProcess eraser(L"refuse-window");
  ASSERT_TRUE(eraser.started());
  clickControl(pages->startPage->acceptCheck);
  bool cancelled = false;
  // The wait shows the eraser once and goes on asking it to close; the user, back in the wizard,
  // must be able to reach Cancel without the eraser being raised over it again every second.
  // The stand-in's title counts its raises. Which window Wine reports as the foreground after two
  // processes handed the focus back and forth without a window manager is a race of X events,
  // so the test asks the eraser, not the foreground.
  const auto eraserWindow = [] {
    HWND found = nullptr;
    EnumWindows(
        [](HWND w, LPARAM out) {
          wchar_t text[64] = {};
          GetWindowTextW(w, text, 64);
          if (std::wcsncmp(text, L"eraser", 6) != 0) return TRUE;
          *reinterpret_cast<HWND*>(out) = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  };
  const auto eraserTitle = [&] {
    wchar_t text[64] = {};
    if (HWND w = eraserWindow()) GetWindowTextW(w, text, 64);
    return std::wstring(text);
  };
  DWORD back = 0;
  when([&] { return pages->activePage == pages->progressPage && eraserTitle() == L"eraser 1"; },
       [&] {
         SetForegroundWindow(windowOf(*form));
         back = GetTickCount();
       });
  when([&] { return back != 0 && GetTickCount() - back > 2500; },
       [&] {
         EXPECT_EQ(eraserTitle(), L"eraser 1");
         EXPECT_NE(GetForegroundWindow(), eraserWindow());
         EXPECT_EQ(title(), u"Installing...");
         EXPECT_EQ(frame().rightButton->FCaptionLabel->text(), u"Cancel");
         shot("install-progress-eng");
         press(frame().rightButton);
         cancelled = true;
       });
  press(frame().middleButton);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(pages->activePage, pages->startPage);
  EXPECT_FALSE(dialogShown());
  EXPECT_FALSE(exists(defaultFolder() + L"\\Velmora.exe"));

  eraser.end();
  press(frame().middleButton);
  ASSERT_EQ(pages->activePage, pages->finalPage);
  EXPECT_EQ(pages->ProgressBar()->GetPosition(), 100.0f);
  EXPECT_TRUE(exists(defaultFolder() + L"\\Velmora.exe"));
  EXPECT_TRUE(exists(defaultFolder() + L"\\Uninstall.exe"));
  EXPECT_TRUE(exists(commonDesktopFolderW() + L"\\Nuvant Velmora.LNK"));
  shot("install-final-eng");
  press(frame().rightButton);
  EXPECT_FALSE(formShown());
}

TEST_F(InstallWizardWindow, TheSystemCloseDuringTheCloseWaitEndsTheInstallation) {
  StandinProcess eraser(L"refuse");
  ASSERT_TRUE(eraser.started());
  clickControl(pages->startPage->acceptCheck);
  when([this] { return pages->activePage == pages->progressPage && pages->ProgressBar()->GetVisible(); },
       [this] { SendMessageW(windowOf(*form), WM_CLOSE, 0, 0); });
  press(frame().middleButton);  // returns once the routine has stopped
  EXPECT_FALSE(formShown());
  // Cancelled in its close wait: back on the start page of the closed window.
  EXPECT_EQ(pages->activePage, pages->startPage);
}

// The program carries only the English table.
class OneLanguageWindow : public InstallWizardWindow {
 protected:
  std::function<bool()> languages() override {
    return [] {
      const LanguageResourceSource all = programLanguageResources();
      return createLanguageTables(
          [all](uint32_t id) { return id == kEnglishTableId ? all(id) : std::span<const uint8_t>(); }, "DEU");
    };
  }
};

TEST_F(OneLanguageWindow, NoLanguageChoice) {
  EXPECT_FALSE(pages->startPage->languageLabel->visible());
  EXPECT_FALSE(pages->startPage->languageCombo->visible());
  EXPECT_FALSE(IsWindowVisible(static_cast<HWND>(pages->startPage->languageCombo->handle())));
  EXPECT_EQ(title(), u"Welcome to the Setup Wizard");
  shot("install-start-one-language");
}

}  // namespace
