// The pieces the setup programs' windows share: the dark red title bar and the white frame buttons.
#pragma once

#include "Guicontrols.h"
#include "Tclboxcaptionbutton.h"

constexpr int kTitleBarHeight = 24;
constexpr Colour kTitleBarColour = rgb(163, 0, 0);
extern const char16_t kSetupTitle[];  // "Nuvant Velmora " (with the trailing blank)

// The title bar across the owner's client area with the product title; nullptr when it cannot be made.
Shape* CreateTitleBar(Container* owner);
// A white box button of 100 x 24 with black border and caption (grey when disabled), enabled and
// on top; nullptr, and nothing left behind, when its elements cannot be made.
TclBoxCaptionButton* CreateFrameButton(Container* owner);
