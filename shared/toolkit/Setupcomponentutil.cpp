/*
 * Builds the pieces the setup windows share. One is a title bar rectangle across the owner with a
 * bold title label on it. The other is a frame button whose box and caption colours are set only
 * after its elements exist.
 */
#include "Setupcomponentutil.h"

#include <memory>
#include <new>

#include "Bccomponentutil.h"

const char16_t kSetupTitle[] = u"Nuvant Velmora ";

Shape* CreateTitleBar(Container* owner) {
  if (owner == nullptr) return nullptr;
  Shape* bar = CreateRectShape(owner, 0, 0, kTitleBarHeight, owner->width(), kTitleBarColour);
  if (bar == nullptr) return nullptr;
  bar->setAnchors(anchorLeft | anchorTop | anchorRight);
  std::unique_ptr<Label> title(new (std::nothrow) Label());
  // A failed label allocation still returns the bar, so a title bar may come without its text.
  if (!title) return bar;
  auto* label = static_cast<Label*>(owner->own(std::move(title)));
  label->setParent(owner);
  label->setTransparent(true);
  label->setAutoSize(true);
  label->setParentFont(false);
  label->setFont(Font{u"Arial", 18, fontBold, kWhite, kDefaultCharset});
  label->setText(kSetupTitle);
  // Auto-size has already measured the text, so the bounds keep that size and only move the label
  // to (10, 3).
  label->setBounds(10, 3, label->width(), label->height());
  return bar;
}

TclBoxCaptionButton* CreateFrameButton(Container* owner) {
  auto* button = CreateTclControl<TclBoxCaptionButton>(owner);
  if (button == nullptr) return nullptr;
  if (!button->CreateControls()) {
    // Without its elements the button is destroyed, so nothing is left behind.
    DestroyTclControl(button);
    return nullptr;
  }
  const Colour grey = rgb(128, 128, 128);
  button->FPenWidth = 1;
  // Parenting comes after CreateControls, because the overrides reparent FBox and the caption
  // label, which must already exist.
  button->SetParent(owner);
  button->SetWidth(100);
  button->SetHeight(24);
  button->FBrushColorNormal = button->FBrushColorDisabled = button->FBrushColorHot = kWhite;
  button->FPenColorNormal = button->FPenColorHot = kBlack;
  button->FPenColorDisabled = grey;
  button->FFontColorNormal = button->FFontColorHot = kBlack;
  button->FFontColorDisabled = grey;
  button->SetEnabled(true);
  button->BringToFront();
  return button;
}
