/*
 * A check button on top of the image button: FState 0 is unchecked, 1 checked and 2 a third state.
 * Each look picks the picture for the current state before showing it, and InitAppearance starts
 * from the unchecked pictures.
 */
#include "Tclcheckbutton.h"

void TclCheckButton::InitAppearance() {
  FImageNormal = FUncheckedNormal;
  FImageDisabled = FUncheckedDisabled;
  FImageHot = FUncheckedHot;
  TclImageButton::InitAppearance();
}

// State 2 uses the third picture unless it is -1, otherwise the checked one; any other value gives
// unchecked.
int32_t TclCheckButton::pictureFor(int32_t checked, int32_t unchecked, int32_t third) const {
  switch (FState) {
    case 1:
      return checked;
    case 2:
      return third != -1 ? third : checked;
    default:
      return unchecked;
  }
}

bool TclCheckButton::ShowNormal() {
  ShowImage(pictureFor(FCheckedNormal, FUncheckedNormal, FThirdNormal));
  return true;
}

bool TclCheckButton::ShowDisabled() {
  return showIfSet(pictureFor(FCheckedDisabled, FUncheckedDisabled, FThirdDisabled));
}

bool TclCheckButton::ShowHot() { return showIfSet(pictureFor(FCheckedHot, FUncheckedHot, FThirdHot)); }

void TclCheckButton::SetState(uint8_t state) {
  // Values of 3 and above, and the current state, are ignored, so the callback fires only on a
  // real change.
  if (state >= 3 || state == FState) return;
  FState = state;
  if (FOnStateChange) FOnStateChange(this);
  UpdateImage();
}

void TclCheckButton::Click(TclCustomControl* sender) {
  // A click toggles between 0 and 1 only; from state 2 it goes to 0.
  FState = FState == 0 ? 1 : 0;
  if (FOnStateChange) FOnStateChange(this);
  TclImageButton::Click(sender);
  UpdateImage();
}

void SetChecked(TclCheckButton* button, bool checked) { button->SetState(checked ? 1 : 0); }

// The third state counts as checked.
bool IsChecked(const TclCheckButton* button) { return button->FState == 1 || button->FState == 2; }
