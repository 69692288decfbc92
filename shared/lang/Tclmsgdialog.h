// The message dialog's controller: the answer of the last showing and whether it is on screen.
#pragma once

#include <cstdint>

class Form;

class tclMsgDialog {
 public:
  explicit tclMsgDialog(Form* form) : form_(form) {}
  virtual ~tclMsgDialog() = default;

  // The first button: answer 1 ("Yes", "OK").
  virtual void Accept();
  // The second button, and every other way out: answer 0.
  virtual void Decline();
  // Closes the dialog.
  void Dismiss();

  uint8_t FResult = 0;
  uint8_t FShowing = 0;

 private:
  Form* form_;
};
