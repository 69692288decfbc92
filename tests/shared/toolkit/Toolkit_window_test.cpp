// The toolkit and the message dialog on real windows (Wine under Xvfb): looks under the mouse,
// clicks, the check button, the progress bar, the drag strip, every answer of the dialog, the
// system's error texts, the standard box standing in, and the pictures to look at.
// clang-format off
#include <windows.h>
// clang-format on
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "Guiapplication.h"
#include "Guitestdriver.h"
#include "Msgdialogutil.h"
#include "Setupcomponentutil.h"
#include "Textformatutil.h"
#include "Toolkitgallery.h"
#include "Winmsgdialogfun.h"
#include "Winmsglistutil.h"

namespace {

// Each channel is compared on its own, so at the default tolerance of 3, rgb(165, 2, 0) matches
// rgb(163, 0, 0) but rgb(167, 0, 0) does not.
bool closeTo(Colour a, Colour b, int tolerance = 3) {
  return std::abs(redOf(a) - redOf(b)) <= tolerance && std::abs(greenOf(a) - greenOf(b)) <= tolerance &&
         std::abs(blueOf(a) - blueOf(b)) <= tolerance;
}

// Counts the pixels in the half-open rectangle, rows top to bottom() - 1 and columns left to
// right() - 1, that satisfy like; each bool adds 0 or 1, and an empty rectangle gives 0.
int pixelsLike(const DecodedImage& shot, const Rect& r, const std::function<bool(Colour)>& like) {
  int n = 0;
  for (int y = r.top; y < r.bottom(); ++y) {
    for (int x = r.left; x < r.right(); ++x) n += like(pixelAt(shot, x, y));
  }
  return n;
}

// All three channels below 100 count as ink, which catches black text and its darker antialiased
// edges whatever the background.
bool dark(Colour c) { return redOf(c) < 100 && greenOf(c) < 100 && blueOf(c) < 100; }

// Converts the form's handle into the HWND that the Win32 calls here take.
HWND windowOf(Form& form) { return static_cast<HWND>(form.handle()); }

class ToolkitWindow : public ::testing::Test {
 protected:
  // Each test starts with the application title set and mouseAway called, so no control starts out
  // hot from where an earlier test left the pointer.
  void SetUp() override {
    application().setTitle(u"Nuvant Velmora Setup");
    mouseAway();
  }
};

TEST_F(ToolkitWindow, TheGalleryShowsEveryControlInEveryLook) {
  Form form;
  ToolkitGallery g = buildToolkitGallery(form);
  form.setBounds(20, 20, kGalleryWidth, kGalleryHeight);
  form.show();
  pumpMessages(200);
  EXPECT_FALSE(saveScreenshot(form, "toolkit-gallery").empty());
  const DecodedImage shot = captureWindow(form.handle());
  // The probes below use window coordinates such as kGalleryWidth - 1, which only land on the
  // right pixels when the capture is exactly the gallery's width.
  ASSERT_EQ(shot.width, uint32_t(kGalleryWidth));

  const Colour grey = rgb(128, 128, 128);
  struct Probe {
    const char* what;
    Point at;
    Colour expected;
  };
  // Turns an offset inside a control into window coordinates, so these probes follow the controls
  // wherever the gallery places them.
  auto at = [](TclCustomControl* c, int dx, int dy) { return Point{c->GetLeft() + dx, c->GetTop() + dy}; };
  const int barTop = g.progress[0]->GetTop();
  // The bars were placed at x 24 with width 452, so x 24 is the frame and the inside runs from 25
  // to 474; a full bar's last pixel is therefore 25 + 449.
  const Probe probes[] = {
      {"title bar", {400, 12}, rgb(163, 0, 0)},
      {"window frame", {kGalleryWidth - 1, 200}, kBlack},
      {"bottom band", {300, kGalleryHeight - 10}, rgb(240, 240, 240)},
      {"box fill", at(g.box[0], 4, 4), kWhite},
      {"box border", at(g.box[0], 0, 12), kBlack},
      {"hot box border", at(g.box[1], 0, 12), kBlack},
      {"disabled box border", at(g.box[2], 0, 12), grey},
      {"progress frame", {24, barTop + 8}, kBlack},
      {"empty bar", {30, barTop + 8}, kWhite},
      // 33.333 %: the bar's 149 pixels start one inside the frame.
      {"bar at 33 %", {25 + 148, g.progress[1]->GetTop() + 8}, kProgressBarColour},
      {"past the bar at 33 %", {25 + 149, g.progress[1]->GetTop() + 8}, kWhite},
      {"full bar's last pixel", {25 + 449, g.progress[2]->GetTop() + 8}, kProgressBarColour},
      {"full bar's top row", {200, g.progress[2]->GetTop() + 1}, kProgressBarColour},
  };
  for (const Probe& p : probes) {
    const Colour c = pixelAt(shot, p.at.x, p.at.y);
    // Each failing probe reports its name and point, and EXPECT lets the loop go on, so one wrong
    // colour does not hide the others.
    EXPECT_TRUE(closeTo(c, p.expected)) << p.what << " at " << p.at.x << "," << p.at.y;
  }
  // The captions in their colours: black, purple when hot, grey when disabled.
  auto captionPixels = [&](TclCaptionButton* b, Colour colour) {
    // A tolerance of 40 admits antialiased edges blended with the background; more than 10
    // matching pixels means the caption was really drawn in that colour.
    return pixelsLike(shot, {b->GetLeft(), b->GetTop(), b->GetWidth(), b->GetHeight()},
                      [&](Colour c) { return closeTo(c, colour, 40); });
  };
  EXPECT_GT(captionPixels(g.caption[0], kBlack), 10);
  EXPECT_GT(captionPixels(g.caption[1], rgb(128, 0, 128)), 10);
  EXPECT_GT(captionPixels(g.caption[2], grey), 10);
  // The disabled caption may not have a single pixel within 40 of black, so a black caption
  // painted over the grey one would fail here.
  EXPECT_EQ(captionPixels(g.caption[2], kBlack), 0);
  // The percentage texts below the bars.
  const char16_t* texts[3] = {u"0.00 %", u"33.33 %", u"100.00 %"};
  for (int i = 0; i < 3; ++i) {
    TclStdProgressBar* p = g.progress[i];
    EXPECT_EQ(p->FText->text(), texts[i]);
    // Checks both that the label holds the text and that at least 20 dark pixels lie in its
    // bounds, so the text is set and also painted.
    EXPECT_GT(pixelsLike(shot, p->FText->bounds(), dark), 20) << i;
  }
  // Each check picture is its state's and look's.
  const int32_t pictures[3][3] = {{21203, 21203, 21204}, {21201, 21201, 21202}, {21201, 21201, 21202}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) EXPECT_EQ(g.check[row][col]->FCurrentImageId, pictures[row][col]);
  }
}

// A form with a caption button, a box button and a check button, shown.
struct ButtonForm {
  // The callbacks capture this, so a ButtonForm must stay where it was built; a copy would leave
  // them counting into the old object.
  ButtonForm() {
    form.setBounds(60, 60, 360, 120);
    form.setColour(kWhite);
    box = CreateFrameButton(&form);
    box->SetLeft(20);
    box->SetTop(40);
    box->SetCaption(u"Next >");
    box->SetOnClick([this](TclCustomControl*) { ++clicks; });
    caption = CreateTclControl<TclCaptionButton>(&form);
    caption->CreateControls();
    caption->SetParent(&form);
    caption->SetLeft(140);
    caption->SetTop(40);
    caption->SetWidth(100);
    caption->SetHeight(24);
    caption->SetCaption(u"Details");
    check = createSetupCheckButton(&form);
    check->SetLeft(260);
    check->SetTop(44);
    check->FOnStateChange = [this](TclCustomControl*) { ++changes; };
    form.show();
    pumpMessages(100);
  }
  Form form;
  TclBoxCaptionButton* box;
  TclCaptionButton* caption;
  TclCheckButton* check;
  // Bumped by the box's click handler and the check button's state-change handler, so the tests
  // can count what reached each control.
  int clicks = 0, changes = 0;
};

TEST_F(ToolkitWindow, TheHotLookFollowsTheMouse) {
  ButtonForm f;
  // The point 190,52 lies inside the caption button's 140..240 by 40..64 area; the later move to y
  // 100 leaves it and must return the text to black.
  mouseMove(f.form, {190, 52});
  pumpMessages(50);
  EXPECT_TRUE(f.caption->FHot);
  EXPECT_EQ(f.caption->FCaptionLabel->font().colour, rgb(128, 0, 128));
  const DecodedImage hot = captureWindow(f.form.handle());
  EXPECT_GT(pixelsLike(hot, {140, 40, 100, 24}, [](Colour c) { return closeTo(c, rgb(128, 0, 128), 40); }),
            10);
  mouseMove(f.form, {190, 100});
  pumpMessages(50);
  EXPECT_FALSE(f.caption->FHot);
  EXPECT_EQ(f.caption->FCaptionLabel->font().colour, kBlack);
}

TEST_F(ToolkitWindow, ADisabledButtonIgnoresClicksAndLooksDisabled) {
  ButtonForm f;
  // This first click must count, which shows that 70,52 lies on the box; afterwards neither a
  // click nor hovering may change clicks or FHot.
  click(f.form, {70, 52});
  EXPECT_EQ(f.clicks, 1);
  f.box->SetEnabled(false);
  pumpMessages(50);
  click(f.form, {70, 52});
  mouseMove(f.form, {70, 52});
  pumpMessages(50);
  EXPECT_EQ(f.clicks, 1);
  EXPECT_FALSE(f.box->FHot);
  const DecodedImage shot = captureWindow(f.form.handle());
  // The disabled box's left edge at x 20 turns grey, and no dark pixel may remain in its 100 by 24
  // area.
  EXPECT_TRUE(closeTo(pixelAt(shot, 20, 52), rgb(128, 128, 128)));
  EXPECT_EQ(pixelsLike(shot, {20, 40, 100, 24}, dark), 0);
}

TEST_F(ToolkitWindow, ACheckButtonTogglesOnClickAndTellsEachChangeOnce) {
  ButtonForm f;
  // The clicks below assume 16 pixels: 268 is 260 + 8, the centre of the box, and 300 lies outside
  // it.
  ASSERT_EQ(f.check->GetWidth(), 16);
  click(f.form, {268, 52});
  // Each click flips FState between 0 and 1, calls FOnStateChange once and swaps to the matching
  // picture id.
  EXPECT_EQ(f.check->FState, 1);
  EXPECT_EQ(f.changes, 1);
  EXPECT_EQ(f.check->FCurrentImageId, 21201);
  click(f.form, {268, 52});
  EXPECT_EQ(f.check->FState, 0);
  EXPECT_EQ(f.changes, 2);
  EXPECT_EQ(f.check->FCurrentImageId, 21203);
  // Beside the box: nothing.
  click(f.form, {300, 52});
  EXPECT_EQ(f.changes, 2);
}

TEST_F(ToolkitWindow, DraggingTheStripMovesTheWindowByTheMousesTravel) {
  Form form;
  buildToolkitGallery(form);
  form.setBounds(100, 100, kGalleryWidth, kGalleryHeight);
  form.show();
  pumpMessages(50);
  // The window starts at 100,100; pressing on the strip and moving by 10,5 must move it by the
  // same 10,5, to 110,105.
  mouseDown(form, {200, 10});
  mouseMove(form, {210, 15}, shiftLeft);
  pumpMessages(50);
  RECT r;
  GetWindowRect(windowOf(form), &r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 105);
  // The window moved under the pointer, which is over the start point again.
  mouseUp(form, {200, 10});
  // After the release, a further move must leave the window in place, which shows that mouseUp
  // ended the drag.
  mouseMove(form, {240, 20});
  pumpMessages(50);
  GetWindowRect(windowOf(form), &r);
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 105);
}

// --- the message dialog --------------------------------------------------------------------------

class MsgDialogWindow : public ToolkitWindow {
 protected:
  // A failed language or dialog step stops the test before its body runs; TearDown destroys the
  // dialog and then the tables.
  void SetUp() override {
    ToolkitWindow::SetUp();
    ASSERT_TRUE(createLanguageTables());
    ASSERT_TRUE(selectLanguageByCode("ENG"));
    ASSERT_TRUE(CreateMsgDialog());
    dialog = msgDialog();
  }
  void TearDown() override {
    DestroyMsgDialog();
    destroyLanguageTables();
  }
  // Runs act on the dialog once it is on screen, inside its modal loop.
  void whenShown(std::function<void(Form&)> act) {
    // AskYesNo and ShowError block in the dialog's modal loop, so the action is posted ahead and
    // runs from inside it. It waits up to 2000 ms for the dialog to be visible; if the dialog
    // never appears it returns without acting and shown stays below posted. act is captured by
    // value, so it outlives the caller's argument.
    ++posted;
    application().post([this, act] {
      Form& f = *dialog->form;
      if (!pumpUntil([&] { return IsWindowVisible(windowOf(f)) != FALSE; }, 2000)) return;
      ++shown;
      pumpMessages(100);
      act(f);
    });
  }
  // Clicks 50 right and 12 down from the button's corner, inside the 100 by 24 box buttons.
  static void press(Form& f, TclBoxCaptionButton* b) { click(f, {b->GetLeft() + 50, b->GetTop() + 12}); }

  const MsgDialog* dialog = nullptr;
  int posted = 0, shown = 0;
};

// Only pressing firstButton gives true; No, the system close and Escape all give false.
TEST_F(MsgDialogWindow, OnlyTheFirstButtonAnswersYes) {
  struct Case {
    const char* what;
    std::function<void(Form&)> act;
    bool expected;
  };
  const Case cases[] = {
      {"Yes", [this](Form& f) { press(f, dialog->firstButton); }, true},
      {"No", [this](Form& f) { press(f, dialog->secondButton); }, false},
      {"system close", [](Form& f) { SendMessageW(windowOf(f), WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
      {"Escape",
       [](Form& f) {
         // Escape only counts if the dialog window itself holds the keyboard focus, so the key
         // goes to GetFocus() after that is checked.
         EXPECT_EQ(GetFocus(), windowOf(f));
         SendMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
       },
       false},
  };
  for (const Case& c : cases) {
    whenShown(c.act);
    EXPECT_EQ(
        AskYesNo(u"Nuvant Velmora Version 1.0 is already installed. Do you want to replace Version 1.0 ?"),
        c.expected)
        << c.what;
    // The dialog must be hidden again after each answer, so the next case's whenShown waits for a
    // fresh showing and not the previous one.
    EXPECT_FALSE(IsWindowVisible(windowOf(*dialog->form))) << c.what;
  }
  // Every posted action found a visible dialog, so none of the cases passed without acting.
  EXPECT_EQ(shown, posted);
}

TEST_F(MsgDialogWindow, AQuestionInEnglishOverASetupWindow) {
  Form main;
  buildToolkitGallery(main);
  main.setBounds(200, 150, kGalleryWidth, kGalleryHeight);
  // With a main form set, the dialog is centred across it: a 400-wide dialog over a 560-wide form
  // at left 200 lands at 200 + 80 = 280.
  Form::setMainForm(&main);
  main.show();
  pumpMessages(100);
  whenShown([this, &main](Form& f) {
    EXPECT_EQ(dialog->firstButton->FCaptionLabel->text(), u"Yes");
    EXPECT_EQ(dialog->secondButton->FCaptionLabel->text(), u"No");
    EXPECT_EQ(dialog->firstButton->GetTop(), 96);
    EXPECT_EQ(f.clientHeight(), 136);
    EXPECT_EQ(f.left(), main.left() + (main.width() - f.width()) / 2);
    EXPECT_FALSE(saveScreenshot(f, "msgdialog-question-eng").empty());
    // What a person sees: the screen shows the dialog as it paints itself, over the setup window.
    EXPECT_EQ(screenMismatch(f.handle()), "");
    EXPECT_FALSE(saveScreenScreenshot("screen-msgdialog-over-setup").empty());
    const DecodedImage screen = captureScreen({main.left(), main.top(), main.width(), main.height()});
    // The screen capture is taken over the main window's rectangle, so 300,12 falls in its title
    // bar, which must still show its red.
    EXPECT_TRUE(closeTo(pixelAt(screen, 300, 12), rgb(163, 0, 0)));
    press(f, dialog->firstButton);
  });
  EXPECT_TRUE(AskYesNo(u"Nuvant Velmora setup is not complete. Are you sure you want to quit?"));
  // main is a local about to be destroyed, so the application must not keep it as its main form.
  Form::setMainForm(nullptr);
}

TEST_F(MsgDialogWindow, AnErrorInTraditionalChineseHasOneButton) {
  ASSERT_TRUE(selectLanguageByCode("CHT"));
  whenShown([this](Form& f) {
    EXPECT_FALSE(dialog->secondButton->GetVisible());
    EXPECT_EQ(dialog->firstButton->FCaptionLabel->text(), std::u16string(lookupText(20004)));
    // Only one button shows and it is centred: with a client width of 300 its left is (300 - 100)
    // / 2 = 100.
    EXPECT_EQ(dialog->firstButton->GetLeft(), (f.clientWidth() - 100) / 2);
    EXPECT_EQ(dialog->message->font().charset, 136);
    EXPECT_FALSE(saveScreenshot(f, "msgdialog-error-cht").empty());
    // Return answers the single-button dialog without a click.
    SendMessageW(windowOf(f), WM_KEYDOWN, VK_RETURN, 0);
  });
  ShowError(u"記憶體配置失敗。\n請關閉其他程式後再試一次。");
  EXPECT_EQ(shown, 1);
}

TEST_F(MsgDialogWindow, ASystemErrorShowsTheSystemsTextAndNothingWithoutOne) {
  // The text is compared without trailing CR and LF characters, and asserting that it is non-empty
  // stops two empty texts from matching.
  std::u16string expected = systemMessageText(0, 5, nullptr);
  while (!expected.empty() && (expected.back() == u'\n' || expected.back() == u'\r')) expected.pop_back();
  ASSERT_FALSE(expected.empty());
  whenShown([&](Form& f) {
    EXPECT_EQ(dialog->message->text(), expected);
    EXPECT_FALSE(dialog->secondButton->GetVisible());
    press(f, dialog->firstButton);
  });
  ShowSystemError(5);
  EXPECT_EQ(shown, 1);

  // A code the system has no text for: no dialog (the posted look finds none to answer).
  whenShown([](Form& f) { f.close(); });
  ShowSystemError(0x20001234);
  pumpMessages(2200);
  EXPECT_EQ(shown, 1);
}

// Records the arguments of the last standard message box call and how many calls came; the
// replacement captures nothing, so it writes into the global gBox.
struct BoxCall {
  void* owner = nullptr;
  std::u16string text, caption;
  uint32_t flags = 0;
  int calls = 0;
};
BoxCall gBox;

TEST_F(MsgDialogWindow, WithoutTheDialogTheStandardBoxIsAsked) {
  // With the dialog destroyed, AskYesNo and ShowError go to the standard message box call.
  DestroyMsgDialog();
  setStandardMessageBoxCall(
      [](void* owner, std::u16string_view text, std::u16string_view caption, uint32_t flags) {
        gBox = {owner, std::u16string(text), std::u16string(caption), flags, gBox.calls + 1};
        // Answers Yes whenever the Yes/No flag is set and OK otherwise, so AskYesNo here returns
        // true.
        return flags & kMbYesNo ? kIdYes : kIdOk;
      });
  EXPECT_TRUE(AskYesNo(u"Quit?"));
  EXPECT_EQ(gBox.flags, uint32_t(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
  // The box is owned by the application window and titled with the application title set in SetUp.
  EXPECT_EQ(gBox.owner, application().windowHandle());
  EXPECT_EQ(gBox.caption, u"Nuvant Velmora Setup");
  ShowError(u"Failed.");
  EXPECT_EQ(gBox.flags, uint32_t(MB_OK | MB_ICONERROR));
  EXPECT_EQ(gBox.text, u"Failed.");
  EXPECT_EQ(gBox.calls, 2);
  // Resets the call so that later tests get the real standard box.
  setStandardMessageBoxCall(nullptr);
}

}  // namespace
