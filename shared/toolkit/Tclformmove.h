// The drag strip of a borderless window: an invisible strip over the title bar that moves its parent
// by the pointer's travel while the left button is held.
#pragma once

#include "Guielement.h"

class TclFormMove : public Element {
 public:
  // Anchored to the parent's left, top and right edges, with the move cursor.
  explicit TclFormMove(Container* owner);

  bool FDragging = false;
  int FStartX = 0;
  int FStartY = 0;

 private:
  void MouseDown(const MouseEvent& e);
  void MouseMove(const MouseEvent& e);
  void MouseUp(const MouseEvent& e);
  void moveParent(Point pos);
};
