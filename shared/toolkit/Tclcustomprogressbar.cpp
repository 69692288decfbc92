/*
 * Appearance and raising run only when a real parent is given.
 */
#include "Tclcustomprogressbar.h"

void TclCustomProgressBar::SetParent(Container* parent) {
  TclCustomControl::SetParent(parent);
  if (parent == nullptr) return;
  InitAppearance();
  BringToFront();
}
