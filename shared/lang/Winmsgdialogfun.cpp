/*
 * Routes the fallback message box through a replaceable function pointer, using the system's box
 * while none is set, with the owner window and title.
 */
#include "Winmsgdialogfun.h"

#include "Winmsgdialogfun_impl.h"

namespace {

StandardMessageBoxCall gCall = nullptr;

}  // namespace

void setStandardMessageBoxCall(StandardMessageBoxCall call) { gCall = call; }

int standardMessageBox(std::u16string_view text, uint32_t flags) {
  StandardMessageBoxCall call = gCall != nullptr ? gCall : systemStandardMessageBox;
  return call(msgDialogOwnerWindow(), text, applicationCaption(), flags);
}
