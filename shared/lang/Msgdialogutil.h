// The setup programs' message dialog: yes/no questions and error messages in a borderless dialog
// styled like their wizard window, built once and shown again and again; the standard message box
// stands in while it is not built.
#pragma once

#include <cstdint>
#include <memory>

#include "Guicontrols.h"
#include "Guiform.h"
#include "Tclboxcaptionbutton.h"
#include "Tclmsgdialog.h"

struct MsgDialog {
  std::unique_ptr<Form> form;
  Shape* titleBar = nullptr;
  Image* icon = nullptr;
  Label* message = nullptr;
  TclBoxCaptionButton* firstButton = nullptr;
  TclBoxCaptionButton* secondButton = nullptr;
};

// Builds the controller and the form. False when it is built already or a part cannot be made (then
// nothing is left behind).
bool CreateMsgDialog();
// True when the user pressed the first button ("Yes"); false for a null text, at once.
bool AskYesNo(const char16_t* text);
// The message with a single "OK" button; nothing for a null text.
void ShowError(const char16_t* text);
// The system's text for an error code, shown with ShowError; nothing when the system has none.
void ShowSystemError(uint32_t code);

// The dialog as built (nullptr before CreateMsgDialog), and its controller.
const MsgDialog* msgDialog();
tclMsgDialog* msgDialogController();
// Destroys the dialog (tests; the programs keep it until they end).
void DestroyMsgDialog();

// Where the dialog's parts go for a message: icon and label sizes in, positions and client size out.
struct MsgDialogLayout {
  Point icon, label, firstButton, secondButton;
  Size client;
};
MsgDialogLayout layoutMsgDialog(int iconTop, Size icon, Size label, Size button, bool twoButtons);
