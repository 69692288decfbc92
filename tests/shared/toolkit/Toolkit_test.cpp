// The compound controls and form helpers on the headless side: what each setter reaches, stacking,
// parenting, looks and states, cursors, the drag strip, bands and centring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Bccomponentutil.h"
#include "Formmoveutil.h"
#include "Formutil.h"
#include "Guiform.h"
#include "Guiheadless.h"
#include "Setupcomponentutil.h"
#include "Tclboxcaptionbutton.h"
#include "Tclcheckbutton.h"
#include "Tclstdprogressbar.h"

namespace {

template <class T>
T* made(Container* owner) {
  // EXPECT rather than ASSERT lets the test go on, so a failed creation returns whatever
  // CreateTclControl gave, possibly null.
  T* c = CreateTclControl<T>(owner);
  EXPECT_TRUE(c != nullptr && c->CreateControls());
  return c;
}

// A box button that counts its appearance steps.
class CountingButton : public TclBoxCaptionButton {
 public:
  using TclBoxCaptionButton::TclBoxCaptionButton;
  // Counts the calls but still runs the base styling, so the button looks as it normally would.
  void InitAppearance() override {
    ++appearances;
    TclBoxCaptionButton::InitAppearance();
  }
  int appearances = 0;
};

std::vector<Element*> elementsOf(TclBoxCaptionButton* b) {
  // These are the four elements a box button keeps in step, given in the order the checks below
  // use.
  return {b->FBox, b->FCaptionLabel, b, b->FHitLabel};
}

TEST(Toolkit, ProgressBarForwardsGeometryWithTheBarOnePixelInside) {
  Form form;
  auto* p = made<TclStdProgressBar>(&form);
  p->SetParent(&form);
  p->SetLeft(24);
  p->SetTop(100);
  p->SetWidth(452);
  p->SetHeight(16);
  EXPECT_EQ(p->bounds(), (Rect{24, 100, 452, 16}));
  EXPECT_EQ(p->FFrame->bounds(), (Rect{24, 100, 452, 16}));
  // The bar sits one pixel inside the frame: at 24+1, 100+1, 16−2 = 14 high, and 0 wide at
  // position 0.
  EXPECT_EQ(p->FBar->bounds(), (Rect{25, 101, 0, 14}));
  // The text is the caller's to place.
  EXPECT_EQ(p->FText->left(), 0);
  // Parented frame, bar, text, placeholder: the text above the bar, the bar above the frame.
  EXPECT_EQ(form.children(), (std::vector<Element*>{p->FFrame, p->FBar, p->FText, p}));
  EXPECT_EQ(p->FFrame->brushStyle(), BrushStyle::clear);
  EXPECT_EQ(p->FBar->penWidth(), 0);

  p->SetVisible(false);
  for (Element* e : {(Element*)p, (Element*)p->FFrame, (Element*)p->FBar, (Element*)p->FText}) {
    EXPECT_FALSE(e->visible());
  }
}

TEST(Toolkit, ProgressBarPositionGivesBarWidthAndText) {
  struct Case {
    float position;
    int barWidth;
    const char16_t* text;
  };
  // The bar width is the inner width (452−2 = 450) times position / 100, truncated and kept within
  // 0..450. For example, 33.333 gives 149.9985, so 149, and 42.5 gives 191.25, so 191. The text
  // shows two decimals and " %".
  const Case cases[] = {
      {0, 0, u"0.00 %"},
      {33.333f, 149, u"33.33 %"},
      {42.5f, 191, u"42.50 %"},
      // Past the range the bar stays inside the frame; the text says what was passed.
      {150, 450, u"150.00 %"},
      {-5, 0, u"-5.00 %"},
      {100, 450, u"100.00 %"},
  };
  Form form;
  auto* p = made<TclStdProgressBar>(&form);
  p->SetParent(&form);
  p->SetWidth(452);
  p->SetHeight(16);
  for (const Case& c : cases) {
    p->SetPosition(c.position);
    EXPECT_EQ(p->FBar->width(), c.barWidth) << c.position;
    EXPECT_EQ(p->FText->text(), c.text) << c.position;
    // The position is read back as given, not clamped.
    EXPECT_EQ(p->GetPosition(), c.position);
  }
  // A new width reaches the bar only with the next position.
  p->SetWidth(102);
  EXPECT_EQ(p->FBar->width(), 450);
  p->SetPosition(50);
  // After the new width, position 50 gives (102−2) × 50 / 100 = 50.
  EXPECT_EQ(p->FBar->width(), 50);
}

TEST(Toolkit, ProgressBarTakesItsElementsWithIt) {
  Form form;
  auto* p = made<TclStdProgressBar>(&form);
  p->SetParent(&form);
  DestroyTclControl(p);
  // Destroying the control also removes each of its elements from the form.
  EXPECT_TRUE(form.children().empty());
  // Destroyed with the form, after its elements, it must not touch them again (ASan watches).
  auto* q = made<TclStdProgressBar>(&form);
  q->SetParent(&form);
}

TEST(Toolkit, BoxButtonForwardsEverySetterToAllItsElements) {
  Form form;
  auto* b = made<TclBoxCaptionButton>(&form);
  b->SetParent(&form);
  b->SetLeft(30);
  b->SetTop(40);
  b->SetWidth(100);
  b->SetHeight(24);
  b->SetAnchors(anchorRight | anchorBottom);
  for (Element* e : elementsOf(b)) {
    EXPECT_EQ(e->bounds(), (Rect{30, 40, 100, 24}));
    EXPECT_EQ(e->anchors(), anchorRight | anchorBottom);
  }
  EXPECT_EQ(b->GetWidth(), 100);
  b->SetVisible(false);
  for (Element* e : elementsOf(b)) EXPECT_FALSE(e->visible());
  b->SetVisible(true);

  // Alignment is the placeholder's alone.
  b->SetAlign(Align::top);
  // The hit label keeps its bounds after SetAlign, since alignment is not forwarded to it.
  EXPECT_EQ(b->FHitLabel->bounds(), (Rect{30, 40, 100, 24}));
  EXPECT_EQ(b->align(), Align::top);
  EXPECT_EQ(b->FCaptionLabel->align(), Align::none);
}

TEST(Toolkit, ParentingStacksTheHitLabelOnTopAndReparentingStylesAgain) {
  Form form;
  Panel* other = form.make<Panel>();
  auto* b = made<CountingButton>(&form);
  b->SetParent(&form);
  // Styling runs on the first parenting. Unparenting leaves the count, and the later reparent
  // styles a second time.
  EXPECT_EQ(b->appearances, 1);
  EXPECT_EQ(form.children().back(), b->FHitLabel);
  b->SetWidth(100);
  b->SetHeight(24);
  EXPECT_EQ(form.elementAt({5, 5}), b->FHitLabel);  // the placeholder and the box lie below it

  b->SetParent(nullptr);
  EXPECT_EQ(b->appearances, 1);
  for (Element* e : elementsOf(b)) EXPECT_EQ(e->parent(), nullptr);
  // Only the panel made before the button is left on the form.
  EXPECT_EQ(form.children(), (std::vector<Element*>{other}));

  b->SetParent(other);
  EXPECT_EQ(b->appearances, 2);
  for (Element* e : elementsOf(b)) EXPECT_EQ(e->parent(), other);
  EXPECT_EQ(other->children().back(), b->FHitLabel);
}

TEST(Toolkit, ButtonCursorFollowsHandlerAndEnabledState) {
  Form form;
  auto* b = CreateFrameButton(&form);
  ASSERT_NE(b, nullptr);
  // The hand cursor appears only while a click handler is set and the button is enabled. Disabling
  // also greys both the caption and the box pen.
  EXPECT_EQ(b->GetCursor(), Cursor::standard);
  b->SetOnClick([](TclCustomControl*) {});
  EXPECT_EQ(b->GetCursor(), Cursor::hand);
  b->SetEnabled(false);
  EXPECT_EQ(b->GetCursor(), Cursor::standard);
  EXPECT_EQ(b->FCaptionLabel->font().colour, rgb(128, 128, 128));
  EXPECT_EQ(b->FBox->penColour(), rgb(128, 128, 128));
  b->SetEnabled(true);
  EXPECT_EQ(b->GetCursor(), Cursor::hand);
  EXPECT_EQ(b->FBox->penColour(), kBlack);
}

TEST(Toolkit, CaptionButtonLooksFollowTheMouseOnlyWhileEnabled) {
  Form form;
  form.setClientSize(200, 100);
  auto* b = made<TclCaptionButton>(&form);
  b->SetParent(&form);
  b->SetWidth(80);
  b->SetHeight(24);
  b->SetCaption(u"Next");
  int clicks = 0;
  b->SetOnClick([&](TclCustomControl* sender) {
    EXPECT_EQ(sender, b);
    ++clicks;
  });
  const Colour hot = rgb(128, 0, 128), normal = kBlack, grey = rgb(128, 128, 128);
  form.mouse().move({10, 10}, 0);
  // The button spans 0..80 by 0..24, so (10, 10) is over it and turns the caption hot, while (150,
  // 80) is off it.
  EXPECT_EQ(b->FCaptionLabel->font().colour, hot);
  form.mouse().move({150, 80}, 0);
  EXPECT_EQ(b->FCaptionLabel->font().colour, normal);

  b->SetEnabled(false);
  form.mouse().move({10, 10}, 0);
  // While disabled, the caption stays grey wherever the pointer goes, and a press and release give
  // no click.
  EXPECT_EQ(b->FCaptionLabel->font().colour, grey);
  form.mouse().press(MouseButton::left, {10, 10}, shiftLeft, false);
  form.mouse().release(MouseButton::left, {10, 10}, 0);
  EXPECT_EQ(clicks, 0);
  form.mouse().move({150, 80}, 0);
  EXPECT_EQ(b->FCaptionLabel->font().colour, grey);

  b->SetEnabled(true);
  form.mouse().press(MouseButton::left, {10, 10}, shiftLeft, false);
  form.mouse().release(MouseButton::left, {10, 10}, 0);
  EXPECT_EQ(clicks, 1);
}

// Bitmaps that the image buttons load by id; their sizes tell them apart.
std::vector<uint8_t> bitmapOf(int width, int height) {
  // Each pixel row of 3-byte pixels is rounded up to a multiple of 4 bytes. Width 11 gives 33,
  // rounded to 36, so 17 rows plus the 40-byte header make 652 bytes. The header holds its own
  // length, the width and height, 1 at byte 12 and 24 at byte 14; the pixels stay zero.
  std::vector<uint8_t> b(40 + size_t((width * 3 + 3) & ~3) * height);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, uint32_t(width));
  put32(8, uint32_t(height));
  b[12] = 1;
  b[14] = 24;
  return b;
}

class ImageButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    // Id n is 10+n wide, so a picture's width minus 10 names the id it came from.
    for (int id = 1; id <= 9; ++id) setHeadlessResource(ResourceType::bitmap, id, bitmapOf(10 + id, 17));
  }
  // The resource an image shows, told by its width.
  static int shown(Image* image) { return image->picture().empty() ? -1 : image->picture().width() - 10; }
  Form form;
};

TEST_F(ImageButtons, MissingPicturesFallBackToTheNormalOne) {
  auto* b = made<TclImageButton>(&form);
  b->FImageNormal = 1;
  b->SetParent(&form);
  EXPECT_EQ(shown(b->FImage), 1);
  EXPECT_EQ(b->GetWidth(), 11);  // sized by the picture
  b->MouseEnter();
  b->LabelMouseDown(MouseButton::left, shiftLeft, {});
  // With only the normal id set, the hot, down and disabled looks all keep showing picture 1.
  EXPECT_EQ(shown(b->FImage), 1);
  b->SetEnabled(false);
  EXPECT_EQ(shown(b->FImage), 1);
}

TEST_F(ImageButtons, AnUnchangedIdentifierIsNotLoadedAgain) {
  auto* b = made<TclImageButton>(&form);
  b->FImageNormal = 1;
  b->FImageHot = 1;
  b->SetParent(&form);
  // Another picture under the same id: only a new load would show it.
  setHeadlessResource(ResourceType::bitmap, 1, bitmapOf(30, 17));
  b->MouseEnter();
  EXPECT_EQ(shown(b->FImage), 1);
  // ShowImage loads only when the id differs from FCurrentImageId. -1 just records the id, so
  // going back to 1 reloads it and shows the new 30-wide picture: 30 − 10 = 20.
  b->ShowImage(-1);  // kept, loads nothing: the picture stays
  EXPECT_EQ(b->FCurrentImageId, -1);
  EXPECT_EQ(shown(b->FImage), 1);
  b->ShowImage(1);
  EXPECT_EQ(shown(b->FImage), 20);
}

TEST_F(ImageButtons, PressedShowsTheDownPictureAndReleaseTheHotOne) {
  auto* b = made<TclImageButton>(&form);
  b->FImageNormal = 1;
  b->FImageHot = 2;
  b->FImageDown = 3;
  b->FImageDisabled = 4;
  b->SetParent(&form);
  b->MouseEnter();
  EXPECT_EQ(shown(b->FImage), 2);
  b->LabelMouseDown(MouseButton::left, shiftLeft, {});
  EXPECT_EQ(shown(b->FImage), 3);
  b->LabelMouseUp(MouseButton::left, 0, {});
  EXPECT_EQ(shown(b->FImage), 2);
  b->SetEnabled(false);
  EXPECT_EQ(shown(b->FImage), 4);
  b->SetEnabled(true);
  b->MouseLeave();
  EXPECT_EQ(shown(b->FImage), 1);
}

TEST_F(ImageButtons, AFixedSizeButtonIgnoresWidthAndHeight) {
  auto* fixed = made<TclImageButton>(&form);
  fixed->FImageNormal = 1;
  fixed->FResizable = false;
  fixed->SetParent(&form);
  auto* check = made<TclCheckButton>(&form);
  check->FUncheckedNormal = 2;
  check->SetParent(&form);
  for (TclImageButton* b : {fixed, (TclImageButton*)check}) {
    const Rect before = b->FImage->bounds();
    b->SetWidth(200);
    b->SetHeight(90);
    // Neither the fixed-size button nor the check button changes any of its bounds; both keep the
    // picture's size.
    EXPECT_EQ(b->bounds(), before);
    EXPECT_EQ(b->FHitLabel->bounds(), before);
    EXPECT_EQ(b->FImage->bounds(), before);
    EXPECT_EQ(b->GetWidth(), before.width);
  }
  // A resizable one stretches its picture.
  auto* big = made<TclImageButton>(&form);
  big->FImageNormal = 1;
  big->SetParent(&form);
  big->SetWidth(40);
  EXPECT_EQ(big->FImage->width(), 40);
  EXPECT_TRUE(big->FImage->stretch());
}

TEST_F(ImageButtons, CheckButtonStatesPicturesAndNotifications) {
  auto* b = made<TclCheckButton>(&form);
  b->FCheckedNormal = 1, b->FCheckedDisabled = 2, b->FCheckedHot = 1;
  b->FUncheckedNormal = 3, b->FUncheckedDisabled = 4, b->FUncheckedHot = 3;
  b->FThirdNormal = 5, b->FThirdDisabled = 6;  // no hot picture: the checked one
  std::vector<std::string> log;
  b->FOnStateChange = [&](TclCustomControl*) { log.push_back("state " + std::to_string(b->FState)); };
  b->SetOnClick([&](TclCustomControl*) { log.push_back("click " + std::to_string(b->FState)); });
  b->SetParent(&form);
  EXPECT_EQ(shown(b->FImage), 3);

  // Neither call causes a notification, so the log stays empty.
  b->SetState(3);
  b->SetState(0);
  EXPECT_TRUE(log.empty());
  SetChecked(b, true);
  EXPECT_EQ(shown(b->FImage), 1);
  b->SetState(2);
  // State 2 shows the third-state pictures and still counts as checked. With no third hot picture,
  // the hot look in that state is the checked hot one, id 1.
  EXPECT_EQ(shown(b->FImage), 5);
  EXPECT_TRUE(IsChecked(b));
  b->MouseEnter();
  EXPECT_EQ(shown(b->FImage), 1);
  b->SetEnabled(false);
  EXPECT_EQ(shown(b->FImage), 6);
  b->SetEnabled(true);
  EXPECT_EQ(log, (std::vector<std::string>{"state 1", "state 2"}));

  // A click from the third state unticks; the state is told before the click handler runs.
  log.clear();
  b->Click(b);
  EXPECT_EQ(b->FState, 0);
  EXPECT_FALSE(IsChecked(b));
  EXPECT_EQ(shown(b->FImage), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"state 0", "click 0"}));
}

TEST(Toolkit, DragStripMovesTheFormByThePointersTravel) {
  Form form;
  form.setBounds(100, 100, 300, 200);
  TclFormMove* strip = CreateFormMove(&form, form.clientWidth(), kTitleBarHeight);
  ASSERT_NE(strip, nullptr);
  // The strip spans the client width and is as high as kTitleBarHeight, here 24.
  EXPECT_EQ(strip->bounds(), (Rect{0, 0, 300, 24}));
  EXPECT_EQ(strip->cursor(), Cursor::move);
  form.mouse().press(MouseButton::left, {50, 10}, shiftLeft, false);
  form.mouse().move({60, 15}, shiftLeft);
  // Pressing at (50, 10) and moving to (60, 15) moves the form by (10, 5), from (100, 100) to
  // (110, 105).
  EXPECT_EQ(form.bounds(), (Rect{110, 105, 300, 200}));
  // The window moved under the pointer: it stands at the start point again.
  form.mouse().release(MouseButton::left, {50, 10}, 0);
  EXPECT_FALSE(strip->FDragging);
  form.mouse().move({80, 20}, 0);
  EXPECT_EQ(form.bounds(), (Rect{110, 105, 300, 200}));
  // A right-button drag moves nothing.
  form.mouse().press(MouseButton::right, {50, 10}, shiftRight, false);
  form.mouse().move({70, 20}, shiftRight);
  // A right-button press starts no drag, so the move changes nothing.
  EXPECT_EQ(form.bounds(), (Rect{110, 105, 300, 200}));
}

TEST(Toolkit, BandsStayAtTheirEdgesBehindTheContent) {
  Form form;
  form.setClientSize(500, 400);
  Label* content = form.make<Label>();
  Shape* frame = CreateFrameShape(&form, 1, kBlack);
  Shape* top = CreateTopBand(&form, 24, 55, rgb(240, 240, 240));
  Shape* bottom = CreateBottomBand(&form, 45, rgb(240, 240, 240));
  // The bottom band goes first and the top band second, both ahead of the content made earlier.
  EXPECT_EQ(form.children().front(), bottom);
  EXPECT_EQ(form.children()[1], top);
  EXPECT_EQ(form.children()[2], content);
  // The bottom band is at 400 − 45 = 355. After the resize it is at 480 − 45 = 435, and both bands
  // and the frame follow the new width.
  EXPECT_EQ(bottom->bounds(), (Rect{0, 355, 500, 45}));
  form.setClientSize(600, 480);
  EXPECT_EQ(bottom->bounds(), (Rect{0, 435, 600, 45}));
  EXPECT_EQ(top->bounds(), (Rect{0, 24, 600, 55}));
  EXPECT_EQ(frame->bounds(), (Rect{0, 0, 600, 480}));
  EXPECT_EQ(frame->brushStyle(), BrushStyle::clear);
  EXPECT_EQ(bottom->penColour(), rgb(240, 240, 240));
}

TEST(Toolkit, CentringOverAReferenceOrTheScreen) {
  Form main, dialog;
  main.setBounds(100, 50, 500, 300);
  dialog.setBounds(0, 0, 400, 137);
  CenterForm(&dialog, &main);
  // The left is 100 + (500 − 400) / 2 = 150. The top is 50 + (300 − 137) / 2, which is 81.5
  // truncated to 81, giving 131.
  EXPECT_EQ(dialog.left(), 150);
  EXPECT_EQ(dialog.top(), 131);  // 50 + 163 / 2, truncated
  Form::setMainForm(&main);
  dialog.setBounds(0, 0, 600, 100);
  CenterOnMainForm(&dialog);
  // A dialog wider than the main form comes out further left: 100 + (500 − 600) / 2 = 50.
  EXPECT_EQ(dialog.left(), 50);
  Form::setMainForm(nullptr);
  CenterForm(nullptr, &main);  // nothing
}

TEST(Toolkit, TitleBarAndFrameButtonAsTheSetupWindowsHaveThem) {
  Form form;
  form.setClientSize(500, 300);
  Shape* bar = CreateTitleBar(&form);
  ASSERT_NE(bar, nullptr);
  // The bar spans the client width, is 24 high and follows later resizes. The title label added
  // with it is the last child.
  EXPECT_EQ(bar->bounds(), (Rect{0, 0, 500, 24}));
  EXPECT_EQ(bar->brushColour(), rgb(163, 0, 0));
  auto* title = static_cast<Label*>(form.children().back());
  EXPECT_EQ(title->text(), u"Nuvant Velmora ");
  EXPECT_EQ(title->left(), 10);
  EXPECT_EQ(title->top(), 3);
  EXPECT_EQ(title->font().style, fontBold);
  form.setClientSize(600, 300);
  EXPECT_EQ(bar->width(), 600);

  TclBoxCaptionButton* b = CreateFrameButton(&form);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->FBox->bounds(), (Rect{0, 0, 100, 24}));
  EXPECT_EQ(b->FBox->brushColour(), kWhite);
  EXPECT_EQ(b->FBox->penColour(), kBlack);
  // The frame button's hit label ends up on top of everything on the form. A null form gives no
  // button.
  EXPECT_EQ(form.children().back(), b->FHitLabel);
  EXPECT_EQ(CreateFrameButton(nullptr), nullptr);
}

}  // namespace
