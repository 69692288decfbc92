// The message dialog on the headless side: its layout, the answer of every way out, the texts and
// fonts of the current language, a question asked over an open one, and the stand-in standard box.
#include "Msgdialogutil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Guiheadless.h"
#include "Winmsgdialogfun.h"
#include "Winmsglistutil.h"

namespace {

// Makes a little-endian UTF-16 text with a byte-order mark. Each unit is written low byte first,
// so u"Y" (0x59) becomes 59 00.
std::vector<uint8_t> table(std::u16string_view text) {
  std::vector<uint8_t> bytes{0xFF, 0xFE};
  for (char16_t u : text) {
    bytes.push_back(uint8_t(u));
    bytes.push_back(uint8_t(u >> 8));
  }
  return bytes;
}

// A bitmap resource is the file without its 14-byte file header.
std::vector<uint8_t> bitmapResource(const char* file) {
  std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/setup/resources/pictures/" + file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // A missing or unreadable file gives an empty vector, as does one of 14 bytes or fewer.
  return bytes.size() > 14 ? std::vector<uint8_t>(bytes.begin() + 14, bytes.end()) : std::vector<uint8_t>();
}

TEST(MsgDialogLayout, PlacesIconLabelAndButtons) {
  struct Case {
    const char* what;
    Size label;
    bool two;
    Point label_at, first, second;
    Size client;
  };
  const Size icon{32, 32}, button{100, 24};
  // Traced for "question": the label goes right of the icon at 16+32+8 = 56, and at y 48+(32-18)/2
  // = 55. The buttons sit 16 below the icon's bottom at 96, and the client is 56+200+30 = 286 wide
  // and 96+24+16 = 136 high. The second button is at 286-120 and the first at 286-240. For "short
  // question", 20+100+20+100+20 = 260 beats 56+40+30.
  const Case cases[] = {
      // One line: level with the icon's middle, buttons 96 from the top, 136 high.
      {"question", {200, 18}, true, {56, 55}, {46, 96}, {166, 96}, {286, 136}},
      {"error", {200, 18}, false, {56, 55}, {93, 96}, {0, 96}, {286, 136}},
      // Several lines: the label starts level with the icon and the dialog grows.
      {"three lines", {200, 54}, true, {56, 48}, {46, 118}, {166, 118}, {286, 158}},
      // A short message: the buttons set the width.
      {"short question", {40, 18}, true, {56, 55}, {20, 96}, {140, 96}, {260, 136}},
      {"short error", {10, 18}, false, {56, 55}, {20, 96}, {0, 96}, {140, 136}},
  };
  for (const Case& c : cases) {
    // The 48 passed first is the top at which the icon lands.
    const MsgDialogLayout l = layoutMsgDialog(48, icon, c.label, button, c.two);
    EXPECT_EQ(l.icon, (Point{16, 48})) << c.what;
    EXPECT_EQ(l.label, c.label_at) << c.what;
    EXPECT_EQ(l.firstButton, c.first) << c.what;
    if (c.two) {
      EXPECT_EQ(l.secondButton, c.second) << c.what;
    }
    EXPECT_EQ(l.client, c.client) << c.what;
  }
}

class MsgDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two bitmaps go in under fixed ids before the dialog is built, so its icons find them.
    setHeadlessResource(ResourceType::bitmap, 21212, bitmapResource("error.bmp"));
    setHeadlessResource(ResourceType::bitmap, 21213, bitmapResource("question.bmp"));
    ASSERT_TRUE(createLanguageTables(
        [this](uint32_t id) {
          auto it = tables_.find(id);
          // An id absent from tables_ gives an empty span.
          return it != tables_.end() ? std::span<const uint8_t>(it->second) : std::span<const uint8_t>();
        },
        "ENG"));
    ASSERT_TRUE(CreateMsgDialog());
    d = msgDialog();
  }
  void TearDown() override {
    // The handler captures this, so it is removed before the fixture goes, and no later showing
    // can run these answers.
    setHeadlessModalHandler(nullptr);
    DestroyMsgDialog();
    destroyLanguageTables();
  }
  // Each showing is answered by the next of these.
  void answer(std::vector<std::function<void(Form&)>> answers) {
    answers_ = std::move(answers);
    shown = 0;
    setHeadlessModalHandler([this](Form& f) {
      const size_t i = size_t(shown++);
      if (i < answers_.size() && answers_[i]) answers_[i](f);
    });
  }
  static void click(Form& f, TclBoxCaptionButton* b) {
    // The point is the middle of a 100×24 button, given relative to its left and top. Press and
    // release at the same point make a click.
    const Point at{b->GetLeft() + 50, b->GetTop() + 12};
    f.mouse().move(at, 0);
    f.mouse().press(MouseButton::left, at, shiftLeft, false);
    f.mouse().release(MouseButton::left, at, 0);
  }

  // Each line is an id, a tab and the text, ending in CRLF. 21001 holds the same three ids in the
  // language the CHT test selects.
  std::map<uint32_t, std::vector<uint8_t>> tables_ = {
      {21000, table(u"20002\tYes\r\n20003\tNo\r\n20004\tOK\r\n")},
      {21001, table(u"20002\t是\r\n20003\t否\r\n20004\t確定\r\n")},
  };
  std::vector<std::function<void(Form&)>> answers_;
  int shown = 0;
  const MsgDialog* d = nullptr;
};

TEST_F(MsgDialogTest, OnlyTheFirstButtonAnswersYes) {
  struct Case {
    const char* what;
    std::function<void(Form&)> act;
    bool expected;
  };
  // Every way out but the first button gives false, Enter included, since a question's default is
  // No. After each case the dialog is hidden and FShowing is back to 0.
  const Case cases[] = {
      {"first button", [this](Form& f) { click(f, d->firstButton); }, true},
      {"second button", [this](Form& f) { click(f, d->secondButton); }, false},
      {"system close", [](Form& f) { f.close(); }, false},
      {"Escape", [](Form& f) { EXPECT_TRUE(f.onKeyDown(kKeyEscape)); }, false},
      {"Enter on a question", [](Form& f) { EXPECT_TRUE(f.onKeyDown(kKeyReturn)); }, false},
      {"left unanswered", nullptr, false},
  };
  for (const Case& c : cases) {
    answer({c.act});
    EXPECT_EQ(AskYesNo(u"Replace it?"), c.expected) << c.what;
    EXPECT_EQ(shown, 1) << c.what;
    EXPECT_EQ(msgDialogController()->FShowing, 0) << c.what;
    EXPECT_FALSE(d->form->visible()) << c.what;
  }
}

TEST_F(MsgDialogTest, QuestionAndErrorLooks) {
  answer({[this](Form& f) {
            EXPECT_TRUE(d->secondButton->GetVisible());
            EXPECT_EQ(d->firstButton->FCaptionLabel->text(), u"Yes");
            EXPECT_EQ(d->secondButton->FCaptionLabel->text(), u"No");
            EXPECT_EQ(d->icon->picture().width(), 32);
            EXPECT_EQ(d->firstButton->GetTop(), 96);
            EXPECT_EQ(f.clientHeight(), 136);
            EXPECT_EQ(d->secondButton->GetLeft(), f.clientWidth() - 120);
            EXPECT_EQ(d->firstButton->GetLeft(), f.clientWidth() - 240);
            EXPECT_TRUE(f.alwaysOnTop());
          },
          [this](Form& f) {
            EXPECT_FALSE(d->secondButton->GetVisible());
            EXPECT_EQ(d->firstButton->FCaptionLabel->text(), u"OK");
            // A lone OK is centred: (width − 100) / 2.
            EXPECT_EQ(d->firstButton->GetLeft(), (f.clientWidth() - 100) / 2);
            // Enter presses OK.
            EXPECT_TRUE(f.onKeyDown(kKeyReturn));
            EXPECT_EQ(msgDialogController()->FResult, 1);
          }});
  AskYesNo(u"Setup is not complete. Are you sure you want to quit?");
  ShowError(u"Memory allocation failed.");
  EXPECT_EQ(shown, 2);
}

TEST_F(MsgDialogTest, LinesOfTheMessageSetItsSizeTheSameEveryTime) {
  int widths[2] = {}, labelHeight = 0;
  auto look = [&](int i) {
    return [&, i](Form& f) {
      widths[i] = f.clientWidth();
      labelHeight = d->message->height();
      EXPECT_EQ(d->message->top(), d->icon->top());
      EXPECT_EQ(d->firstButton->GetTop(), d->icon->top() + labelHeight + 16);
    };
  };
  answer({look(0), look(1)});
  const char16_t* text = u"The first line of the message\nsecond\nthird\nfourth";
  ShowError(text);
  ShowError(text);
  // The label is taller than the 32-pixel icon, so the label's height, not the icon's, puts the
  // buttons 16 lower.
  EXPECT_GT(labelHeight, 32);
  EXPECT_EQ(widths[0], widths[1]);
  EXPECT_EQ(widths[0], 16 + 32 + 8 + d->message->width() + 30);
}

// A null text returns false and never shows the dialog.
TEST_F(MsgDialogTest, NullTextShowsNothing) {
  answer({});
  EXPECT_FALSE(AskYesNo(nullptr));
  ShowError(nullptr);
  EXPECT_EQ(shown, 0);
}

TEST_F(MsgDialogTest, AQuestionOverAnOpenOneClosesItWithNo) {
  bool inner = false;
  // The first answer asks a second question while the first is showing. The second answer clicks
  // Yes on that inner one, and the outer one ends with No.
  answer(
      {[&](Form&) { inner = AskYesNo(u"Second question?"); }, [this](Form& f) { click(f, d->firstButton); }});
  EXPECT_FALSE(AskYesNo(u"First question?"));
  EXPECT_TRUE(inner);
  EXPECT_EQ(shown, 2);
}

TEST_F(MsgDialogTest, TextsAndFontsOfTheCurrentLanguage) {
  ASSERT_TRUE(selectLanguageByCode("CHT"));
  answer({[this](Form&) {
    EXPECT_EQ(d->firstButton->FCaptionLabel->text(), u"確定");
    EXPECT_EQ(d->firstButton->FCaptionLabel->font().charset, languageCharset());
    EXPECT_EQ(d->message->font().charset, languageCharset());
    EXPECT_EQ(d->message->font().face, languageFontNameWide());
  }});
  ShowError(u"記憶體配置失敗。");
  EXPECT_EQ(languageCharset(), 136);
  // SetUp already built the dialog, so building it again is refused.
  EXPECT_FALSE(CreateMsgDialog());  // built once
}

struct BoxCall {
  std::u16string text;
  uint32_t flags = 0;
};
BoxCall gBox;
int gBoxAnswer = 0;

// A plain test has no CreateMsgDialog, so both calls go to the standard box callback. Only kIdYes
// counts as yes. The question defaults to its second button, and a null text calls the box not at
// all, leaving gBox as it was reset. The callback is cleared at the end so other tests do not
// reach it.
TEST(MsgDialogFallback, TheStandardBoxStandsInWhileTheDialogIsNotBuilt) {
  setStandardMessageBoxCall([](void*, std::u16string_view text, std::u16string_view, uint32_t flags) {
    gBox = {std::u16string(text), flags};
    return gBoxAnswer;
  });
  gBoxAnswer = kIdYes;
  EXPECT_TRUE(AskYesNo(u"Quit?"));
  EXPECT_EQ(gBox.text, u"Quit?");
  EXPECT_EQ(gBox.flags, kMbYesNo | kMbIconQuestion | kMbDefButton2);
  gBoxAnswer = kIdNo;
  EXPECT_FALSE(AskYesNo(u"Quit?"));
  ShowError(u"Failed.");
  EXPECT_EQ(gBox.flags, kMbOk | kMbIconError);
  gBox = {};
  ShowError(nullptr);
  EXPECT_FALSE(AskYesNo(nullptr));
  EXPECT_EQ(gBox.flags, 0u);
  EXPECT_TRUE(gBox.text.empty());
  setStandardMessageBoxCall(nullptr);
}

}  // namespace
