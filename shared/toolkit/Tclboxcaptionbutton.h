// A text button over a filled box whose fill and border colours tell the look.
#pragma once

#include "Guicontrols.h"
#include "Tclcaptionbutton.h"

// Every override dereferences FBox, so CreateControls must succeed before any of them is called.
class TclBoxCaptionButton : public TclCaptionButton {
 public:
  explicit TclBoxCaptionButton(Container* owner) : TclCaptionButton(owner) {}

  void SetParent(Container* parent) override;
  void SetAnchors(Anchors anchors) override;
  void SetVisible(bool visible) override;
  void SetTop(int top) override;
  void SetLeft(int left) override;
  void SetHeight(int height) override;
  void SetWidth(int width) override;
  void BringToFront() override;
  void InitAppearance() override;
  bool ShowNormal() override;
  bool ShowDisabled() override;
  bool ShowHot() override;
  bool CreateControls() override;

  Shape* FBox = nullptr;
  // Box colours per look, all white until the owner sets them, as CreateFrameButton does.
  Colour FPenColorNormal = kWhite;
  Colour FPenColorDisabled = kWhite;
  Colour FPenColorHot = kWhite;
  Colour FBrushColorNormal = kWhite;
  Colour FBrushColorDisabled = kWhite;
  Colour FBrushColorHot = kWhite;
  // Applied to the box's border by InitAppearance.
  int FPenWidth = 1;

 private:
  bool showBox(Colour brush, Colour pen);
};
