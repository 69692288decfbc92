// Rectangle shapes for the borderless windows: the frame around the client area and filled boxes.
#pragma once

#include "Guicontrols.h"

// An unfilled rectangle over the control's whole client area, anchored to all four sides; nullptr
// when it cannot be made.
Shape* CreateFrameShape(Container* control, int penWidth, Colour penColour);
// A rectangle with border and fill in colour; nullptr when it cannot be made.
Shape* CreateRectShape(Container* control, int top, int left, int height, int width, Colour colour);
