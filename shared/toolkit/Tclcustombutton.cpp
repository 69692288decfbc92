/*
 * Keeps the button's placeholder and its hit label in step: geometry, visibility, enabled state,
 * cursor and hint go to both, and are read back from the label alone. Hover and click reach the
 * button through handlers that InitAppearance puts on the label; they set FHot and call the
 * virtual Show looks, which subclasses fill in. CreateControls must have made FHitLabel before any
 * other method runs, since each one dereferences it.
 */
#include "Tclcustombutton.h"

void TclCustomButton::SetParent(Container* parent) {
  TclCustomControl::SetParent(parent);
  FHitLabel->setParent(parent);
  // Leaving a parent detaches the label but skips setup; appearance and raising happen only when a
  // real parent is given.
  if (parent == nullptr) return;
  InitAppearance();
  BringToFront();
}

void TclCustomButton::SetAnchors(Anchors anchors) {
  TclCustomControl::SetAnchors(anchors);
  FHitLabel->setAnchors(anchors);
}

void TclCustomButton::SetVisible(bool visible) {
  TclCustomControl::SetVisible(visible);
  FHitLabel->setVisible(visible);
  // Becoming visible re-applies the look for the current state; hiding leaves whatever was shown.
  if (visible) showCurrentLook();
}

void TclCustomButton::SetTop(int top) {
  TclCustomControl::SetTop(top);
  FHitLabel->setTop(top);
}

void TclCustomButton::SetLeft(int left) {
  TclCustomControl::SetLeft(left);
  FHitLabel->setLeft(left);
}

void TclCustomButton::SetHeight(int height) {
  TclCustomControl::SetHeight(height);
  FHitLabel->setHeight(height);
}

void TclCustomButton::SetWidth(int width) {
  TclCustomControl::SetWidth(width);
  FHitLabel->setWidth(width);
}

int TclCustomButton::GetTop() { return FHitLabel->top(); }
int TclCustomButton::GetLeft() { return FHitLabel->left(); }
int TclCustomButton::GetHeight() { return FHitLabel->height(); }
int TclCustomButton::GetWidth() { return FHitLabel->width(); }
bool TclCustomButton::GetEnabled() { return FHitLabel->enabled(); }

void TclCustomButton::SetEnabled(bool enabled) {
  TclCustomControl::SetEnabled(enabled);
  FHitLabel->setEnabled(enabled);
  // The cursor depends on the enabled state, so it is recomputed only after the label's flag has
  // changed.
  UpdateCursor();
  if (enabled) {
    ShowNormal();
  } else {
    ShowDisabled();
  }
}

Cursor TclCustomButton::GetCursor() { return FHitLabel->cursor(); }
void TclCustomButton::SetCursor(Cursor cursor) { FHitLabel->setCursor(cursor); }
bool TclCustomButton::GetShowHint() { return FHitLabel->showHint(); }
void TclCustomButton::SetShowHint(bool show) { FHitLabel->setShowHint(show); }
std::u16string TclCustomButton::GetHint() { return FHitLabel->hint(); }
void TclCustomButton::SetHint(std::u16string_view hint) { FHitLabel->setHint(hint); }
TclNotifyEvent TclCustomButton::GetOnClick() { return FOnClick; }

void TclCustomButton::SetOnClick(TclNotifyEvent handler) {
  FOnClick = std::move(handler);
  UpdateCursor();
}

void TclCustomButton::BringToFront() { FHitLabel->bringToFront(); }

void TclCustomButton::MouseEnter() {
  FHot = true;
  UpdateHotState();
}

void TclCustomButton::MouseLeave() {
  FHot = false;
  UpdateHotState();
}

void TclCustomButton::InitAppearance() {
  Label* l = FHitLabel;
  l->setTransparent(true);
  // Auto-size goes off first so that the text does not shrink the label to one blank.
  l->setAutoSize(false);
  l->setText(u" ");
  l->setLayout(TextLayout::centre);
  l->setAlignment(TextAlign::centre);
  l->setWordWrap(true);
  l->onMouseEnter = [this] { MouseEnter(); };
  l->onMouseLeave = [this] { MouseLeave(); };
  // Click is virtual, so a subclass's version runs here, with the button itself as sender.
  l->onClick = [this] { Click(this); };
}

void TclCustomButton::UpdateCursor() {
  // The hand cursor needs both an enabled button and a click handler; an enabled button with an
  // empty handler gets the standard cursor.
  SetCursor(GetEnabled() && GetOnClick() ? FHandCursor : Cursor::standard);
}

void TclCustomButton::UpdateHotState() {
  // While disabled, hover only updates FHot and the disabled look stays.
  if (!GetEnabled()) return;
  if (FHot) {
    ShowHot();
  } else {
    ShowNormal();
  }
}

void TclCustomButton::showCurrentLook() {
  if (!GetEnabled()) {
    ShowDisabled();
  } else if (FHot) {
    ShowHot();
  } else {
    ShowNormal();
  }
}

void TclCustomButton::Click(TclCustomControl*) {
  // With no handler set, a click does nothing.
  if (FOnClick) FOnClick(this);
}

bool TclCustomButton::CreateControls() {
  FHitLabel = newElement<Label>();
  // False when there is no owner or no memory, as newElement returns nullptr then.
  return FHitLabel != nullptr;
}
