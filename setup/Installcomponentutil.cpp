/*
 * Builds the installer's one-off page elements on a form: the language combo box, the location box
 * made of a rectangle with a path label, and the check box with its pictures. The combo and
 * location factories return nullptr without a form, and every element placed belongs to the form.
 */
#include "Installcomponentutil.h"

#include <memory>

#include "Guiform.h"

ComboBox* CreateLanguageCombo(Form* form) {
  if (form == nullptr) return nullptr;
  ComboBox* combo = form->make<ComboBox>(false);
  combo->hide();
  combo->setBounds(0, 226, 226, 21);
  combo->setCursor(Cursor::hand);
  combo->setFont(Font{u"Arial", -12, 0, kBlack, kDefaultCharset});
  combo->bringToFront();
  return combo;
}

// Keeps the path label 16 pixels right of the rectangle's left edge, the same gap as at creation
// (30 and 46).
void LocationBox::SetLeft(int left) {
  box->setLeft(left);
  path->setLeft(left + 16);
}

void LocationBox::SetVisible(bool visible) {
  box->setVisible(visible);
  path->setVisible(visible);
}

std::unique_ptr<LocationBox> CreateLocationBox(Form* form, std::u16string_view folder) {
  if (form == nullptr) return nullptr;
  auto location = std::make_unique<LocationBox>();
  location->box = form->make<Shape>();
  location->box->setBounds(30, 248, 400, 20);
  location->box->setBrushStyle(BrushStyle::clear);
  location->box->setPenColour(kBlack);
  location->box->setPenWidth(1);
  location->path = form->make<Label>();
  location->path->setTransparent(true);
  location->path->setAutoSize(true);
  location->path->setAlignment(TextAlign::left);
  location->path->setFont(Font{form->font().face, -13, 0, kBlack, form->font().charset});
  location->path->setText(folder);
  // The label sizes itself to its text, so its width and height are read back after setText and
  // only the position is set.
  location->path->setBounds(46, 252, location->path->width(), location->path->height());
  location->SetVisible(false);
  return location;
}

TclCheckButton* CreateSetupCheckBox(Form* form) {
  auto* b = CreateTclControl<TclCheckButton>(form);
  if (b == nullptr) return nullptr;
  // A button whose controls cannot be made is destroyed here, so the caller never gets a half-made
  // one.
  if (!b->CreateControls()) {
    DestroyTclControl(b);
    return nullptr;
  }
  b->FResourceKind = 1;
  // Hot pictures repeat the normal ones, so hovering does not change the look; the third state
  // reuses the ticked pictures.
  b->FCheckedNormal = 21201, b->FCheckedDisabled = 21202, b->FCheckedHot = 21201;
  b->FUncheckedNormal = 21203, b->FUncheckedDisabled = 21204, b->FUncheckedHot = 21203;
  b->FThirdNormal = 21201, b->FThirdDisabled = 21202;
  b->SetParent(form);
  b->UpdateImage();
  return b;
}
