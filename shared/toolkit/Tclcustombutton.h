// The base of the toolkit's buttons: a transparent, text-less hit label on top of whatever the button
// shows takes all mouse input; normal, disabled and hot looks; the click and the hand cursor.
#pragma once

#include <cstdint>
#include <string_view>

#include "Guicontrols.h"
#include "Tclcustomcontrol.h"

class TclCustomButton : public TclCustomControl {
 public:
  explicit TclCustomButton(Container* owner) : TclCustomControl(owner) {}

  void SetParent(Container* parent) override;
  void SetAnchors(Anchors anchors) override;
  void SetVisible(bool visible) override;
  void SetTop(int top) override;
  void SetLeft(int left) override;
  void SetHeight(int height) override;
  void SetWidth(int width) override;
  int GetTop() override;
  int GetLeft() override;
  int GetHeight() override;
  int GetWidth() override;
  bool GetEnabled() override;
  void SetEnabled(bool enabled) override;
  Cursor GetCursor() override;
  void SetCursor(Cursor cursor) override;
  bool GetShowHint() override;
  void SetShowHint(bool show) override;
  std::u16string GetHint() override;
  void SetHint(std::u16string_view hint) override;
  TclNotifyEvent GetOnClick() override;
  void SetOnClick(TclNotifyEvent handler) override;
  void BringToFront() override;

  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void InitAppearance();
  virtual void UpdateCursor();
  virtual bool ShowNormal() { return false; }
  virtual bool ShowDisabled() { return false; }
  virtual bool ShowHot() { return false; }
  virtual void UpdateHotState();
  virtual void Click(TclCustomControl* sender);
  virtual bool CreateControls();
  virtual void SetCharset(uint8_t) {}
  virtual void SetFontName(std::u16string_view) {}
  virtual void SetFontHeight(int) {}
  virtual void SetFontStyle(uint8_t) {}
  virtual void SetCaption(std::u16string_view) {}

  bool FHot = false;
  Label* FHitLabel = nullptr;
  TclNotifyEvent FOnClick;
  Cursor FHandCursor = Cursor::hand;

 protected:
  // The look for the current state: disabled, hot or normal.
  void showCurrentLook();
};
