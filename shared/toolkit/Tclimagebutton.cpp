/*
 * Lays a picture under the hit label with the same geometry. UpdateImage picks the look: when
 * enabled, pressed before hot before normal; when disabled, the disabled picture or else normal; a
 * look left at -1 falls back to normal. InitAppearance sizes the button to its normal picture,
 * then lets later sizes stretch it if FResizable.
 */
#include "Tclimagebutton.h"

#include "Bcimageutil.h"

void TclImageButton::SetParent(Container* parent) {
  FImage->setParent(parent);
  // The picture gets its parent first, so the base's BringToFront then leaves the label over it.
  TclCustomButton::SetParent(parent);
}

void TclImageButton::SetAnchors(Anchors anchors) {
  TclCustomButton::SetAnchors(anchors);
  FImage->setAnchors(anchors);
}

void TclImageButton::SetVisible(bool visible) {
  FImage->setVisible(visible);
  TclCustomButton::SetVisible(visible);
}

void TclImageButton::SetTop(int top) {
  TclCustomButton::SetTop(top);
  FImage->setTop(top);
}

void TclImageButton::SetLeft(int left) {
  TclCustomButton::SetLeft(left);
  FImage->setLeft(left);
}

void TclImageButton::SetHeight(int height) {
  // A fixed-size button keeps the size it took from its picture.
  if (!FResizable) return;
  TclCustomButton::SetHeight(height);
  FImage->setHeight(height);
}

void TclImageButton::SetWidth(int width) {
  if (!FResizable) return;
  TclCustomButton::SetWidth(width);
  FImage->setWidth(width);
}

void TclImageButton::SetEnabled(bool enabled) {
  TclCustomButton::SetEnabled(enabled);
  UpdateImage();
}

void TclImageButton::BringToFront() {
  FImage->bringToFront();
  TclCustomButton::BringToFront();
}

void TclImageButton::MouseEnter() {
  FHot = true;
  UpdateImage();
}

void TclImageButton::MouseLeave() {
  FHot = false;
  UpdateImage();
}

void TclImageButton::InitAppearance() {
  TclCustomButton::InitAppearance();
  FHitLabel->onMouseDown = [this](const MouseEvent& e) { LabelMouseDown(e.button, e.shift, e.pos); };
  FHitLabel->onMouseUp = [this](const MouseEvent& e) { LabelMouseUp(e.button, e.shift, e.pos); };
  // Bitmaps leave their matte out, so the picture sits on whatever is below.
  FImage->setTransparent(true);
  FImage->setAutoSize(true);
  ShowImage(FImageNormal);
  // The base setters bypass the FResizable check, so even a fixed-size button takes its picture's
  // size.
  TclCustomButton::SetHeight(FImage->height());
  TclCustomButton::SetWidth(FImage->width());
  if (FResizable) {
    // Auto-size goes off only after measuring, so later sizes stretch the picture rather than
    // being undone.
    FImage->setAutoSize(false);
    FImage->setStretch(true);
  }
}

void TclImageButton::ShowImage(int32_t id) {
  // FCurrentImageId starts at -1, so showing -1 first loads nothing; each other change loads once.
  if (id == FCurrentImageId) return;
  FCurrentImageId = id;
  LoadImage(FImage, id, FResourceKind);
}

bool TclImageButton::showIfSet(int32_t id) {
  if (id == -1) return false;
  ShowImage(id);
  return true;
}

bool TclImageButton::ShowNormal() {
  ShowImage(FImageNormal);
  return true;
}

bool TclImageButton::ShowDisabled() { return showIfSet(FImageDisabled); }
bool TclImageButton::ShowHot() { return showIfSet(FImageHot); }
bool TclImageButton::ShowDown() { return showIfSet(FImageDown); }

void TclImageButton::UpdateImage() {
  if (GetEnabled()) {
    // With FImageDown at -1, a pressed button shows its hot picture if hot and set, otherwise its
    // normal one.
    if (FPressed && ShowDown()) return;
    if (FHot && ShowHot()) return;
    ShowNormal();
  } else {
    if (ShowDisabled()) return;
    ShowNormal();
  }
}

void TclImageButton::LabelMouseDown(MouseButton, ShiftState shift, Point) {
  if (!(shift & shiftLeft)) return;
  FPressed = true;
  UpdateImage();
}

void TclImageButton::LabelMouseUp(MouseButton, ShiftState shift, Point) {
  if ((shift & shiftLeft) || !FPressed) return;
  FPressed = false;
  UpdateImage();
}

bool TclImageButton::CreateControls() {
  if (!TclCustomButton::CreateControls()) return false;
  FImage = newElement<Image>();
  return FImage != nullptr;
}

void TclImageButton::SetCaption(std::u16string_view caption) {
  // The caption appears only as a tooltip; no text is drawn.
  FHitLabel->setShowHint(true);
  FHitLabel->setHint(caption);
}
