// A text button: a caption label under the hit label, its colour telling the look.
#pragma once

#include "Tclcustombutton.h"

// Every override dereferences FCaptionLabel, so CreateControls must succeed before any of them is
// called.
class TclCaptionButton : public TclCustomButton {
 public:
  explicit TclCaptionButton(Container* owner) : TclCustomButton(owner) {}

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
  void SetCharset(uint8_t charset) override;
  void SetFontName(std::u16string_view name) override;
  void SetFontHeight(int height) override;
  void SetFontStyle(uint8_t style) override;
  void SetCaption(std::u16string_view caption) override;

  Label* FCaptionLabel = nullptr;
  // Caption colours per look; the owner may replace them before a look is shown, since each Show
  // method reads them at that time.
  Colour FFontColorNormal = kBlack;
  Colour FFontColorDisabled = rgb(128, 128, 128);
  Colour FFontColorHot = rgb(128, 0, 128);
};
