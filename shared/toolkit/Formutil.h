// Form helpers of the borderless windows: coloured bands behind the content, and centring.
#pragma once

#include "Guicontrols.h"

class Form;

// A band across the bottom of the control, anchored left, right and bottom, sent to the back.
Shape* CreateBottomBand(Container* control, int height, Colour colour);
// A band across the control at top, anchored left, top and right, sent to the back.
Shape* CreateTopBand(Container* control, int top, int height, Colour colour);

// Centres form over reference (outer sizes, divisions truncated), or on the screen without one;
// nothing without a form.
void CenterForm(Form* form, const Form* reference);
// Centres form over the program's main form.
void CenterOnMainForm(Form* form);
