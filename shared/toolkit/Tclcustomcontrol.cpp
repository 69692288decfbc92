/*
 * Each virtual getter and setter passes straight to the element's own property, so a plain
 * compound control behaves like its placeholder; subclasses override them to reach their parts.
 */
#include "Tclcustomcontrol.h"

void TclCustomControl::SetParent(Container* parent) { setParent(parent); }
void TclCustomControl::SetAnchors(Anchors anchors) { setAnchors(anchors); }
void TclCustomControl::SetAlign(Align align) { setAlign(align); }
bool TclCustomControl::GetVisible() { return visible(); }
void TclCustomControl::SetVisible(bool visible) { setVisible(visible); }
int TclCustomControl::GetTop() { return top(); }
void TclCustomControl::SetTop(int top) { setTop(top); }
int TclCustomControl::GetLeft() { return left(); }
void TclCustomControl::SetLeft(int left) { setLeft(left); }
int TclCustomControl::GetHeight() { return height(); }
void TclCustomControl::SetHeight(int height) { setHeight(height); }
int TclCustomControl::GetWidth() { return width(); }
void TclCustomControl::SetWidth(int width) { setWidth(width); }
bool TclCustomControl::GetEnabled() { return enabled(); }
void TclCustomControl::SetEnabled(bool enabled) { setEnabled(enabled); }
Cursor TclCustomControl::GetCursor() { return cursor(); }
void TclCustomControl::SetCursor(Cursor cursor) { setCursor(cursor); }
bool TclCustomControl::GetShowHint() { return showHint(); }
void TclCustomControl::SetShowHint(bool show) { setShowHint(show); }
std::u16string TclCustomControl::GetHint() { return hint(); }
void TclCustomControl::SetHint(std::u16string_view hint) { setHint(hint); }
TclNotifyEvent TclCustomControl::GetOnClick() { return onClickHandler_; }

void TclCustomControl::SetOnClick(TclNotifyEvent handler) {
  onClickHandler_ = std::move(handler);
  if (onClickHandler_) {
    // The element's click is wrapped so the stored handler runs with this control as sender.
    onClick = [this] { onClickHandler_(this); };
  } else {
    // An empty handler leaves the element with no click at all.
    onClick = nullptr;
  }
}

void DestroyTclControl(TclCustomControl* control) {
  // A control without an owner is left as it is.
  if (control != nullptr && control->owner() != nullptr) control->owner()->destroyOwned(control);
}
