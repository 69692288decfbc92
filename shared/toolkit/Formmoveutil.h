// The drag strip's creator.
#pragma once

#include "Tclformmove.h"

class Form;

// A drag strip owned by and placed on the form at (0, 0) with the given size; nullptr without a form.
TclFormMove* CreateFormMove(Form* form, int width, int height);
