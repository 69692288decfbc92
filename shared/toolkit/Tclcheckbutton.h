// A check box made of pictures: unchecked, checked and a third state, each with a normal, disabled
// and hot picture; a click toggles it and tells the state-change handler.
#pragma once

#include "Tclimagebutton.h"

class TclCheckButton : public TclImageButton {
 public:
  explicit TclCheckButton(Container* owner) : TclImageButton(owner) {}

  // Its size is its picture's.
  void SetHeight(int) override {}
  void SetWidth(int) override {}
  void InitAppearance() override;
  bool ShowNormal() override;
  bool ShowDisabled() override;
  bool ShowHot() override;
  bool ShowDown() override { return false; }
  void Click(TclCustomControl* sender) override;

  virtual void SetState(uint8_t state);

  uint8_t FState = 0;
  int32_t FCheckedNormal = -1;
  int32_t FCheckedDisabled = -1;
  int32_t FCheckedHot = -1;
  int32_t FUncheckedNormal = -1;
  int32_t FUncheckedDisabled = -1;
  int32_t FUncheckedHot = -1;
  int32_t FThirdNormal = -1;
  int32_t FThirdDisabled = -1;
  int32_t FThirdHot = -1;
  TclNotifyEvent FOnStateChange;

 private:
  // The picture of the state for one look; the third state falls back to the checked one.
  int32_t pictureFor(int32_t checked, int32_t unchecked, int32_t third) const;
};

void SetChecked(TclCheckButton* button, bool checked);
bool IsChecked(const TclCheckButton* button);
