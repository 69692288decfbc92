// A setup-style window that shows every control of the toolkit in every look and state, for looking
// at and for the window tests.
#pragma once

#include "Guiform.h"
#include "Tclboxcaptionbutton.h"
#include "Tclcheckbutton.h"
#include "Tclformmove.h"
#include "Tclstdprogressbar.h"

struct ToolkitGallery {
  Shape* titleBar = nullptr;
  TclFormMove* strip = nullptr;
  // Normal, hot and disabled each.
  TclBoxCaptionButton* box[3] = {};
  TclCaptionButton* caption[3] = {};
  TclImageButton* image[3] = {};
  // Rows unchecked, checked, third state; columns normal, hot, disabled.
  TclCheckButton* check[3][3] = {};
  // At 0, 33.333 and 100.
  TclStdProgressBar* progress[3] = {};
};

constexpr int kGalleryWidth = 560;
constexpr int kGalleryHeight = 420;
constexpr Colour kProgressBarColour = rgb(80, 0, 20);

// Builds the gallery on the form; the pictures and texts come from the setup programs' resources.
ToolkitGallery buildToolkitGallery(Form& form);
// The toolkit's check button as the installer makes it (its four bitmaps).
TclCheckButton* createSetupCheckButton(Container* owner);
// The progress bar as the setup pages make it, its text 20 pixels below.
TclStdProgressBar* createSetupProgressBar(Container* owner, int top);
