/*
 * Both answers record FResult, then Dismiss closes a visible form and clears FShowing.
 */
#include "Tclmsgdialog.h"

#include "Guiform.h"

void tclMsgDialog::Accept() {
  FResult = 1;
  Dismiss();
}

void tclMsgDialog::Decline() {
  FResult = 0;
  Dismiss();
}

void tclMsgDialog::Dismiss() {
  if (form_ != nullptr && form_->visible()) form_->close();
  FShowing = 0;
}
