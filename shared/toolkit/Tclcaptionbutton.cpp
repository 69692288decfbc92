/*
 * A button with a caption label. Each setter passes the value to the custom button base and
 * mirrors it onto FCaptionLabel, so the label covers the button's rectangle. A look changes only
 * the caption's font colour. The charset, font and caption setters act on the label alone.
 */
#include "Tclcaptionbutton.h"

// The label is parented before the base, as in SetVisible and BringToFront, so what the base
// places afterwards lies above the label.
void TclCaptionButton::SetParent(Container* parent) {
  FCaptionLabel->setParent(parent);
  TclCustomButton::SetParent(parent);
}

void TclCaptionButton::SetAnchors(Anchors anchors) {
  TclCustomButton::SetAnchors(anchors);
  FCaptionLabel->setAnchors(anchors);
}

void TclCaptionButton::SetVisible(bool visible) {
  FCaptionLabel->setVisible(visible);
  TclCustomButton::SetVisible(visible);
}

void TclCaptionButton::SetTop(int top) {
  TclCustomButton::SetTop(top);
  FCaptionLabel->setTop(top);
}

void TclCaptionButton::SetLeft(int left) {
  TclCustomButton::SetLeft(left);
  FCaptionLabel->setLeft(left);
}

void TclCaptionButton::SetHeight(int height) {
  TclCustomButton::SetHeight(height);
  FCaptionLabel->setHeight(height);
}

void TclCaptionButton::SetWidth(int width) {
  TclCustomButton::SetWidth(width);
  FCaptionLabel->setWidth(width);
}

void TclCaptionButton::BringToFront() {
  FCaptionLabel->bringToFront();
  TclCustomButton::BringToFront();
}

// The label is centred both ways and wraps, and holds a blank text until a caption is set.
void TclCaptionButton::InitAppearance() {
  TclCustomButton::InitAppearance();
  Label* l = FCaptionLabel;
  l->setTransparent(true);
  l->setAutoSize(false);
  l->setText(u" ");
  l->setLayout(TextLayout::centre);
  l->setAlignment(TextAlign::centre);
  l->setWordWrap(true);
  // The height follows the button's height at this point; the width comes only from SetWidth.
  l->setHeight(GetHeight());
  l->setFontColour(FFontColorNormal);
}

bool TclCaptionButton::ShowNormal() {
  FCaptionLabel->setFontColour(FFontColorNormal);
  return true;
}

bool TclCaptionButton::ShowDisabled() {
  FCaptionLabel->setFontColour(FFontColorDisabled);
  return true;
}

bool TclCaptionButton::ShowHot() {
  FCaptionLabel->setFontColour(FFontColorHot);
  return true;
}

// The label is made after the base's elements; if it cannot be made, creation fails.
bool TclCaptionButton::CreateControls() {
  if (!TclCustomButton::CreateControls()) return false;
  FCaptionLabel = newElement<Label>();
  return FCaptionLabel != nullptr;
}

void TclCaptionButton::SetCharset(uint8_t charset) { FCaptionLabel->setFontCharset(charset); }
void TclCaptionButton::SetFontName(std::u16string_view name) { FCaptionLabel->setFontFace(name); }
void TclCaptionButton::SetFontHeight(int height) { FCaptionLabel->setFontHeight(height); }
void TclCaptionButton::SetFontStyle(uint8_t style) { FCaptionLabel->setFontStyle(style); }
void TclCaptionButton::SetCaption(std::u16string_view caption) { FCaptionLabel->setText(caption); }
