/*
 * Adds a box shape to the caption button. Each geometry, visibility, parent and anchor setter goes
 * to the base and is mirrored onto FBox, so the box covers the same rectangle. Each look first
 * sets the caption colour in the base, then paints the box with the matching brush and pen colour.
 */
#include "Tclboxcaptionbutton.h"

void TclBoxCaptionButton::SetParent(Container* parent) {
  FBox->setParent(parent);
  TclCaptionButton::SetParent(parent);
}

void TclBoxCaptionButton::SetAnchors(Anchors anchors) {
  TclCaptionButton::SetAnchors(anchors);
  FBox->setAnchors(anchors);
}

void TclBoxCaptionButton::SetVisible(bool visible) {
  FBox->setVisible(visible);
  TclCaptionButton::SetVisible(visible);
}

void TclBoxCaptionButton::SetTop(int top) {
  TclCaptionButton::SetTop(top);
  FBox->setTop(top);
}

void TclBoxCaptionButton::SetLeft(int left) {
  TclCaptionButton::SetLeft(left);
  FBox->setLeft(left);
}

void TclBoxCaptionButton::SetHeight(int height) {
  TclCaptionButton::SetHeight(height);
  FBox->setHeight(height);
}

void TclBoxCaptionButton::SetWidth(int width) {
  TclCaptionButton::SetWidth(width);
  FBox->setWidth(width);
}

// The box is raised first, so the elements the base raises afterwards end above it and the box
// stays behind the caption.
void TclBoxCaptionButton::BringToFront() {
  FBox->bringToFront();
  TclCaptionButton::BringToFront();
}

// FPenWidth is read only here, so a change to it shows after InitAppearance runs.
void TclBoxCaptionButton::InitAppearance() {
  TclCaptionButton::InitAppearance();
  FBox->setBrushStyle(BrushStyle::solid);
  FBox->setPenWidth(FPenWidth);
  FBox->setKind(ShapeKind::rectangle);
}

bool TclBoxCaptionButton::showBox(Colour brush, Colour pen) {
  FBox->setBrushColour(brush);
  FBox->setPenColour(pen);
  return true;
}

bool TclBoxCaptionButton::ShowNormal() {
  TclCaptionButton::ShowNormal();
  return showBox(FBrushColorNormal, FPenColorNormal);
}

bool TclBoxCaptionButton::ShowDisabled() {
  TclCaptionButton::ShowDisabled();
  return showBox(FBrushColorDisabled, FPenColorDisabled);
}

bool TclBoxCaptionButton::ShowHot() {
  TclCaptionButton::ShowHot();
  return showBox(FBrushColorHot, FPenColorHot);
}

// The box is made after the base's elements; a null box fails the whole creation.
bool TclBoxCaptionButton::CreateControls() {
  if (!TclCaptionButton::CreateControls()) return false;
  FBox = newElement<Shape>();
  return FBox != nullptr;
}
