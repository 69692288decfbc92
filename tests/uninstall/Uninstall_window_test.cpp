// The uninstaller's pages on a real window (Wine under Xvfb), driven with the mouse: the language of
// the settings file from the first page on, No, Yes through the progress page to the end, Cancel and a
// failing removal back to the question. The removal and the batch file are stand-ins here; the
// real ones run through Uninstall.exe in the setup journey.
// clang-format off
#include <windows.h>
// clang-format on
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Appsetupiniutil.h"
#include "Guiapplication.h"
#include "Guitestdriver.h"
#include "Msgdialogutil.h"
#include "Setupprocessutil.h"
#include "Textformatutil.h"
#include "Uninstallpageutil.h"
#include "Winmsglistutil.h"

namespace {

HWND windowOf(Form& form) { return static_cast<HWND>(form.handle()); }

std::u16string textOf(int32_t id) {
  const char16_t* text = lookupText(id);
  return text != nullptr ? text : u"";
}
std::u16string productTextOf(int32_t id) {
  const char16_t* text = ProductText(id);
  return text != nullptr ? text : u"";
}

class UninstallWizardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    application().setTitle(u"Velmora Uninstall");
    // A wizard closed by an earlier test ended the application's loops.
    application().setTerminated(false);
    mouseAway();
  }
  void TearDown() override {
    if (form != nullptr) {
      Form::setMainForm(nullptr);
      form.reset();
    }
    setFrameMessagePump(nullptr);
    DestroyMsgDialog();
    destroyLanguageTables();
  }

  // The wizard as the uninstaller starts it: the language from the settings file.
  void start() {
    form = std::make_unique<TFormSetup>();
    auto list = std::make_unique<clUninstallWizard>();
    wizard = list.get();
    list->frame.form = form.get();
    list->uninstall = [this](bool* restart) {
      ++removals;
      cancelRequested = false;
      *restart = false;
      return removal ? removal() : 0u;
    };
    list->removeAfterwards = [this] {
      ++batches;
      return 0u;
    };
    form->pageList = std::move(list);
    setFrameMessagePump([] { pumpMessages(); });
    ASSERT_TRUE(wizard->Run());
    Form::setMainForm(form.get());
    form->show();
    pumpMessages(150);
  }
  void press(TclBoxCaptionButton* b) {
    ASSERT_TRUE(b->GetVisible());
    click(*form, {b->GetLeft() + 50, b->GetTop() + 12});
    pumpMessages(50);
  }
  // Runs act on the message dialog once it is on the screen, inside its modal loop.
  void whenDialogShown(std::function<void(Form&)> act) {
    application().post([this, act] {
      Form& f = *msgDialog()->form;
      if (!pumpUntil([&] { return IsWindowVisible(windowOf(f)) != FALSE; }, 2000)) return;
      ++dialogs;
      pumpMessages(100);
      act(f);
    });
  }
  bool closed() { return !IsWindowVisible(windowOf(*form)); }
  std::u16string title() const { return wizard->frame.titleLabel->text(); }
  bool stepLit(int n) const {
    return n == 0 ? !wizard->steps->items[0].shape->visible() : wizard->steps->items[n - 1].shape->visible();
  }

  std::unique_ptr<TFormSetup> form;
  clUninstallWizard* wizard = nullptr;
  std::function<uint32_t()> removal;
  int removals = 0, batches = 0, dialogs = 0;
};

// The settings file the installer leaves, with its language code; none for an empty code.
void storeLanguage(const char* code) {
  DeleteFileA(settingsFilePath("Velmora").c_str());
  if (*code != 0) {
    ASSERT_TRUE(saveLanguageCode(code));
  }
}

TEST_F(UninstallWizardWindow, TheStoredLanguageFromTheFirstPage) {
  struct Case {
    const char* stored;
    const char* shown;
    const char* screenshot;
  };
  const Case cases[] = {
      {"DEU", "DEU", "uninstall-start-deu"},
      {"", "ENG", "uninstall-start-eng"},
      {"XYZ", "ENG", nullptr},  // no table of its own: the language chosen from the system
  };
  ASSERT_TRUE(createLanguageTables());  // for the settings file's helpers
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    storeLanguage(c.stored);
    start();
    ASSERT_STREQ(currentLanguageCode(), c.shown);
    EXPECT_EQ(title(), productTextOf(20040));
    EXPECT_EQ(wizard->uninstallStart->questionLabel->text(), productTextOf(20041));
    EXPECT_EQ(wizard->frame.middleButton->FCaptionLabel->text(), textOf(20002));
    EXPECT_EQ(wizard->frame.rightButton->FCaptionLabel->text(), textOf(20003));
    EXPECT_FALSE(wizard->frame.leftButton->GetVisible());
    EXPECT_TRUE(wizard->uninstallStart->questionLabel->visible());
    EXPECT_TRUE(stepLit(1));
    if (c.screenshot != nullptr) {
      EXPECT_FALSE(saveScreenshot(*form, c.screenshot).empty());
    }
    TearDown();
  }
  storeLanguage("");
  ASSERT_TRUE(createLanguageTables());
  ASSERT_TRUE(selectLanguageByCode("DEU"));
  EXPECT_EQ(std::u16string(lookupText(20002)), u"Ja");  // the German table really is German
}

TEST_F(UninstallWizardWindow, NoClosesWithoutTouchingAnything) {
  storeLanguage("");
  start();
  press(wizard->frame.rightButton);
  EXPECT_TRUE(closed());
  EXPECT_EQ(removals, 0);
  EXPECT_EQ(batches, 0);
}

TEST_F(UninstallWizardWindow, YesRemovesAndDoneStartsTheBatchAndCloses) {
  storeLanguage("");
  start();
  removal = [this] {
    // Inside the routine: the progress page with Cancel only, and the bar.
    EXPECT_EQ(wizard->activePage, wizard->uninstallProgress);
    EXPECT_EQ(title(), textOf(20026));
    EXPECT_TRUE(stepLit(2));
    EXPECT_FALSE(wizard->frame.leftButton->GetVisible());
    EXPECT_FALSE(wizard->frame.middleButton->GetVisible());
    EXPECT_EQ(wizard->frame.rightButton->FCaptionLabel->text(), textOf(20005));
    EXPECT_FALSE(wizard->uninstallStart->questionLabel->visible());
    EXPECT_TRUE(wizard->uninstallStart->brandLogo->visible());
    // The routine's own progress reaches the bar.
    SetProgress(40);
    EXPECT_FLOAT_EQ(wizard->ProgressBar()->GetPosition(), 40);
    pumpMessages(100);
    EXPECT_FALSE(saveScreenshot(*form, "uninstall-progress").empty());
    return 0u;
  };
  press(wizard->frame.middleButton);
  EXPECT_EQ(removals, 1);
  ASSERT_EQ(wizard->activePage, wizard->uninstallFinal);
  EXPECT_EQ(title(), textOf(20027));
  EXPECT_TRUE(stepLit(3));
  EXPECT_FALSE(wizard->frame.middleButton->GetVisible());
  EXPECT_EQ(wizard->frame.rightButton->FCaptionLabel->text(), textOf(20023));
  // The Done button keeps the frame's place.
  EXPECT_EQ(wizard->frame.rightButton->GetLeft(), 500 - 100 - 10);
  EXPECT_FALSE(saveScreenshot(*form, "uninstall-final").empty());
  EXPECT_EQ(batches, 0);
  press(wizard->frame.rightButton);
  EXPECT_EQ(batches, 1);
  EXPECT_TRUE(closed());
}

TEST_F(UninstallWizardWindow, ClosingTheFinalPageAnotherWayStillRemovesTheUninstaller) {
  storeLanguage("");
  start();
  press(wizard->frame.middleButton);
  ASSERT_EQ(wizard->activePage, wizard->uninstallFinal);
  SendMessageW(windowOf(*form), WM_SYSCOMMAND, SC_CLOSE, 0);
  pumpMessages(50);
  EXPECT_TRUE(closed());
  EXPECT_EQ(batches, 1);
}

TEST_F(UninstallWizardWindow, CancelAndAFailureGoBackToTheQuestion) {
  storeLanguage("");
  start();
  // Cancel while the routine waits (for a running eraser): no message, back to the question.
  removal = [this] {
    TclBoxCaptionButton* cancel = wizard->frame.rightButton;
    click(*form, {cancel->GetLeft() + 50, cancel->GetTop() + 12});
    pumpMessages(50);
    return cancelRequested ? kErrorCancelled : 0u;
  };
  press(wizard->frame.middleButton);
  pumpMessages(300);
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(wizard->activePage, wizard->uninstallStart);
  EXPECT_TRUE(wizard->uninstallStart->questionLabel->visible());
  EXPECT_TRUE(stepLit(1));

  // A failing step: its system message, OK, the question again.
  removal = [this] {
    // Runs inside the dialog's modal loop, once the routine has returned.
    whenDialogShown([this](Form& f) {
      EXPECT_NE(msgDialog()->message->text().find(u"ccess"), std::u16string::npos);
      EXPECT_FALSE(saveScreenshot(f, "uninstall-error").empty());
      click(f, {msgDialog()->firstButton->GetLeft() + 50, msgDialog()->firstButton->GetTop() + 12});
    });
    return uint32_t(ERROR_ACCESS_DENIED);
  };
  press(wizard->frame.middleButton);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(wizard->activePage, wizard->uninstallStart);
  EXPECT_EQ(wizard->frame.middleButton->FCaptionLabel->text(), textOf(20002));

  // Yes again runs the routine from the beginning.
  removal = nullptr;
  press(wizard->frame.middleButton);
  EXPECT_EQ(removals, 3);
  EXPECT_EQ(wizard->activePage, wizard->uninstallFinal);
}

TEST_F(UninstallWizardWindow, ClosingTheWindowDuringTheRemovalCancelsIt) {
  storeLanguage("");
  start();
  bool cancelled = false;
  removal = [&] {
    SendMessageW(windowOf(*form), WM_SYSCOMMAND, SC_CLOSE, 0);
    pumpMessages(50);
    cancelled = cancelRequested;
    return cancelled ? kErrorCancelled : 0u;
  };
  press(wizard->frame.middleButton);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(closed());
  EXPECT_EQ(batches, 0);
}

TEST_F(UninstallWizardWindow, ClosedPastTheLastCancelPointTheRemovalEndsWithTheBatch) {
  // The routine stops looking at the cancel once it deletes the program and the entries; a removal
  // that ends complete behind a closed window must not leave the uninstaller alone in its folder.
  storeLanguage("");
  start();
  removal = [&] {
    SendMessageW(windowOf(*form), WM_SYSCOMMAND, SC_CLOSE, 0);
    pumpMessages(50);
    return 0u;
  };
  press(wizard->frame.middleButton);
  pumpMessages(50);
  EXPECT_TRUE(closed());
  EXPECT_EQ(wizard->activePage, wizard->uninstallFinal);
  EXPECT_EQ(batches, 1);
}

}  // namespace
