/*
 * Bands are rectangles across the control's current width, anchored so they stretch with it and
 * sent behind the other controls; centring is left to the form.
 */
#include "Formutil.h"

#include "Bccomponentutil.h"
#include "Guiform.h"

Shape* CreateBottomBand(Container* control, int height, Colour colour) {
  if (control == nullptr) return nullptr;
  // The top comes from the control's height at this moment; the bottom anchor keeps the band flush
  // afterwards.
  Shape* s = CreateRectShape(control, control->height() - height, 0, height, control->width(), colour);
  if (s == nullptr) return nullptr;
  s->setAnchors(anchorLeft | anchorRight | anchorBottom);
  s->sendToBack();
  return s;
}

Shape* CreateTopBand(Container* control, int top, int height, Colour colour) {
  if (control == nullptr) return nullptr;
  Shape* s = CreateRectShape(control, top, 0, height, control->width(), colour);
  if (s == nullptr) return nullptr;
  s->setAnchors(anchorLeft | anchorTop | anchorRight);
  s->sendToBack();
  return s;
}

void CenterForm(Form* form, const Form* reference) {
  if (form != nullptr) form->centreOver(reference);
}

void CenterOnMainForm(Form* form) {
  const Form* main = Form::mainForm();
  // The main form itself is centred on the screen instead of over itself.
  CenterForm(form, main != form ? main : nullptr);
}
