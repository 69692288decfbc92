// A button that is a picture: one resource picture per look (normal, disabled, hot, pressed), its
// caption shown as a tooltip.
#pragma once

#include <cstdint>

#include "Guicontrols.h"
#include "Tclcustombutton.h"

class TclImageButton : public TclCustomButton {
 public:
  explicit TclImageButton(Container* owner) : TclCustomButton(owner) {}

  void SetParent(Container* parent) override;
  void SetAnchors(Anchors anchors) override;
  void SetVisible(bool visible) override;
  void SetTop(int top) override;
  void SetLeft(int left) override;
  void SetHeight(int height) override;
  void SetWidth(int width) override;
  void SetEnabled(bool enabled) override;
  void BringToFront() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void InitAppearance() override;
  bool ShowNormal() override;
  bool ShowDisabled() override;
  bool ShowHot() override;
  bool CreateControls() override;
  void SetCaption(std::u16string_view caption) override;

  virtual void LabelMouseDown(MouseButton button, ShiftState shift, Point pos);
  virtual void LabelMouseUp(MouseButton button, ShiftState shift, Point pos);
  virtual bool ShowDown();
  virtual void UpdateImage();

  // Shows resource id unless it is the one shown already; -1 is kept but loads nothing.
  void ShowImage(int32_t id);

  int32_t FCurrentImageId = -1;
  Image* FImage = nullptr;
  bool FPressed = false;
  bool FResizable = true;
  uint8_t FResourceKind = 1;
  int32_t FImageNormal = -1;
  int32_t FImageDisabled = -1;
  int32_t FImageHot = -1;
  int32_t FImageDown = -1;

 protected:
  // Shows id and says so; false, changing nothing, when it is -1.
  bool showIfSet(int32_t id);
};
