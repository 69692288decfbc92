/*
 * Builds one borderless message dialog and shows it modally for yes/no questions and errors; while
 * it is not built, the standard message box answers instead. The dialog is kept in gDialog and its
 * controller in gController. Each showing runs closeEarlierShowing, prepare, the icon and button
 * setup, layOut and showPrepared, in that order. The order matters because prepare fixes the
 * label's size, LoadImage the icon's size, and the caller the buttons' visibility, and layOut
 * reads all three. The controller's FResult carries the answer out of the form, and gShowings lets
 * a showing tell whether a newer one took its place.
 */
#include "Msgdialogutil.h"

#include <algorithm>
#include <string>

#include "Bccomponentutil.h"
#include "Bcimageutil.h"
#include "Formmoveutil.h"
#include "Formutil.h"
#include "Setupcomponentutil.h"
#include "Textformatutil.h"
#include "Winmsgdialogfun.h"
#include "Winmsglistutil.h"

namespace {

constexpr int32_t kQuestionIcon = 21213;
constexpr int32_t kErrorIcon = 21212;
constexpr int32_t kTextYes = 20002;
constexpr int32_t kTextNo = 20003;
constexpr int32_t kTextOk = 20004;
constexpr Colour kDialogColour = rgb(230, 230, 230);

// Set together by build and cleared together by DestroyMsgDialog; gController being set is what
// marks the dialog as built.
std::unique_ptr<MsgDialog> gDialog;
std::unique_ptr<tclMsgDialog> gController;
// Counts the showings, so that a showing replaced by a newer one answers No.
unsigned gShowings = 0;

// An id that lookupText does not know gives an empty caption rather than a null pointer.
std::u16string captionText(int32_t id) {
  const char16_t* t = lookupText(id);
  return t != nullptr ? std::u16string(t) : std::u16string();
}

// Charset goes to the form, both buttons and the label; the face only when the language names one,
// so an empty face leaves the current one in place.
void prepare(const char16_t* text) {
  MsgDialog& d = *gDialog;
  const uint8_t charset = languageCharset();
  const char16_t* face = languageFontNameWide();
  const bool hasFace = face != nullptr && *face != 0;
  d.form->setFontCharset(charset);
  if (hasFace) d.form->setFontFace(face);
  for (TclBoxCaptionButton* b : {d.firstButton, d.secondButton}) {
    b->SetCharset(charset);
    if (hasFace) b->SetFontName(face);
  }
  d.message->setFontCharset(charset);
  if (hasFace) d.message->setFontFace(face);
  // Sized to the lines the message has, then wrapped at that width so it keeps them.
  d.message->setBounds(d.message->left(), d.message->top(), 640, 480);
  d.message->setAutoSize(true);
  d.message->setWordWrap(false);
  d.message->setText(text);
  const int width = d.message->width();
  d.message->setAutoSize(false);
  d.message->setWordWrap(true);
  d.message->setWidth(width);
}

void layOut() {
  MsgDialog& d = *gDialog;
  // The second button's visibility chooses the one- or two-button layout, so callers must set it
  // before calling this.
  const bool two = d.secondButton->GetVisible();
  const MsgDialogLayout l = layoutMsgDialog(d.icon->top(), {d.icon->width(), d.icon->height()},
                                            {d.message->width(), d.message->height()},
                                            {d.firstButton->GetWidth(), d.firstButton->GetHeight()}, two);
  d.form->setClientSize(l.client.width, l.client.height);
  d.icon->setLeft(l.icon.x);
  d.message->setBounds(l.label.x, l.label.y, d.message->width(), d.message->height());
  d.firstButton->SetLeft(l.firstButton.x);
  d.firstButton->SetTop(l.firstButton.y);
  d.secondButton->SetLeft(l.secondButton.x);
  d.secondButton->SetTop(l.secondButton.y);
}

// Shows the prepared dialog modally; true when this showing ended with the first button.
bool showPrepared() {
  MsgDialog& d = *gDialog;
  const unsigned mine = ++gShowings;
  // Set before showModal so that a later call's closeEarlierShowing can see this showing is up and
  // decline it.
  gController->FShowing = 1;
  CenterOnMainForm(d.form.get());
  d.form->showModal();
  gController->FShowing = 0;
  // A nested showing started during showModal raises gShowings, so the outer one returns false
  // even if FResult was left at 1; for example, mine is 3 and the nested showing makes the counter
  // 4.
  return gShowings == mine && gController->FResult == 1;
}

void closeEarlierShowing() {
  if (gController->FShowing != 0) gController->Decline();
}

// On a failure it returns with the parts made so far still held in gDialog and gController;
// CreateMsgDialog then destroys them.
bool build() {
  gDialog = std::make_unique<MsgDialog>();
  MsgDialog& d = *gDialog;
  d.form = std::make_unique<Form>();
  Form& f = *d.form;
  gController = std::make_unique<tclMsgDialog>(&f);
  f.setAlwaysOnTop(true);
  f.setDoubleBuffered(true);
  f.setCaption(applicationCaption());
  f.setFontHeight(16);
  f.setColour(kDialogColour);
  // The client size must be set before the frame and the title bar, because they take the form's
  // width and height at the moment they are made.
  f.setClientSize(300, 136);
  d.titleBar = CreateTitleBar(&f);
  if (d.titleBar == nullptr || CreateFrameShape(&f, 1, kBlack) == nullptr) return false;
  // The drag strip covers the title bar: it spans the full client width at the title bar's height.
  if (CreateFormMove(&f, f.clientWidth(), d.titleBar->height()) == nullptr) return false;
  d.icon = f.make<Image>();
  d.icon->setTransparent(true);
  d.icon->setAutoSize(true);
  d.icon->setTop(d.titleBar->height() + 24);
  d.message = f.make<Label>();
  d.message->setTransparent(true);
  d.message->setFontColour(f.font().colour);
  d.firstButton = CreateFrameButton(&f);
  d.secondButton = CreateFrameButton(&f);
  if (d.firstButton == nullptr || d.secondButton == nullptr) return false;
  tclMsgDialog* c = gController.get();
  // The handlers hold the raw controller pointer, which stays valid only as long as gController is
  // not reset.
  d.firstButton->SetOnClick([c](TclCustomControl*) { c->Accept(); });
  d.secondButton->SetOnClick([c](TclCustomControl*) { c->Decline(); });
  // Escape answers No; Enter the default button, which for a question is "No" as in the
  // standard box that stands in for this dialog.
  f.onKeyDown = [c](uint16_t key) {
    if (key != kKeyEscape && key != kKeyReturn) return false;
    if (key == kKeyReturn && !gDialog->secondButton->GetVisible()) {
      c->Accept();
    } else {
      c->Decline();
    }
    return true;
  };
  return true;
}

}  // namespace

// With iconTop 48, a 32 x 32 icon, a 200 x 40 label, 100 x 24 buttons and two buttons: label.x is
// 56 and the width is max(286, 260) = 286. The label is taller than the icon, so label.y is 48 and
// the buttons sit at y 104, giving a height of 144. The second button's x is 166 and the first's
// is 46; a single button would sit at x 93.
MsgDialogLayout layoutMsgDialog(int iconTop, Size icon, Size label, Size button, bool twoButtons) {
  MsgDialogLayout l;
  l.icon = {16, iconTop};
  l.label.x = l.icon.x + icon.width + 8;
  const int buttons = twoButtons ? 2 * button.width + 60 : button.width + 40;
  l.client.width = std::max(l.icon.x + icon.width + 8 + label.width + 30, buttons);
  int y;
  if (label.height > icon.height) {
    l.label.y = iconTop;
    y = iconTop + label.height + 16;
  } else {
    // A label no taller than the icon is centred on it vertically, the division truncating.
    l.label.y = iconTop + (icon.height - label.height) / 2;
    y = iconTop + icon.height + 16;
  }
  l.firstButton.y = l.secondButton.y = y;
  l.client.height = y + button.height + 16;
  if (twoButtons) {
    l.secondButton.x = l.client.width - button.width - 20;
    l.firstButton.x = l.secondButton.x - button.width - 20;
  } else {
    l.firstButton.x = (l.client.width - button.width) / 2;
  }
  return l;
}

bool CreateMsgDialog() {
  // A second call while the dialog is built leaves the existing dialog untouched.
  if (gController) return false;
  if (!build()) {
    DestroyMsgDialog();
    return false;
  }
  return true;
}

void DestroyMsgDialog() {
  // The controller is reset first, so it never holds a pointer to a form that is already
  // destroyed.
  gController.reset();
  gDialog.reset();
}

const MsgDialog* msgDialog() { return gDialog.get(); }
tclMsgDialog* msgDialogController() { return gController.get(); }

bool AskYesNo(const char16_t* text) {
  if (text == nullptr) return false;
  // In the fallback the second button, No, is the default, and only the Yes answer counts as true.
  if (!gDialog) return standardMessageBox(text, kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes;
  closeEarlierShowing();
  prepare(text);
  MsgDialog& d = *gDialog;
  LoadImage(d.icon, kQuestionIcon, kResourceBitmap);
  d.firstButton->SetVisible(true);
  d.firstButton->SetCaption(captionText(kTextYes));
  d.secondButton->SetVisible(true);
  d.secondButton->SetCaption(captionText(kTextNo));
  d.firstButton->SetEnabled(true);
  // Cleared so that a showing closed any way other than through the first button answers No.
  gController->FResult = 0;
  layOut();
  return showPrepared();
}

void ShowError(const char16_t* text) {
  if (text == nullptr) return;
  if (!gDialog) {
    standardMessageBox(text, kMbOk | kMbIconError);
    return;
  }
  closeEarlierShowing();
  prepare(text);
  MsgDialog& d = *gDialog;
  LoadImage(d.icon, kErrorIcon, kResourceBitmap);
  d.firstButton->SetVisible(true);
  d.firstButton->SetCaption(captionText(kTextOk));
  // Hiding the second button also makes Enter accept and makes layOut centre the single button.
  d.secondButton->SetVisible(false);
  layOut();
  // The answer is discarded, so FResult is not reset before this showing.
  showPrepared();
}

void ShowSystemError(uint32_t code) {
  std::u16string text = systemMessageText(0, code, nullptr);
  // The system's texts end with a line break that would add an empty line to the dialog.
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' '))
    text.pop_back();
  // A code with no system text, or a text made only of line breaks and spaces, shows nothing.
  if (text.empty()) return;
  ShowError(text.c_str());
}
