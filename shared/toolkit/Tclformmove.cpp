/*
 * A left-button press starts a drag at the pointer's position, moves with the left button held
 * shift the parent, and releasing it ends the drag with one last move.
 */
#include "Tclformmove.h"

#include "Guiform.h"

TclFormMove::TclFormMove(Container*) {
  setAnchors(anchorLeft | anchorTop | anchorRight);
  setCursor(Cursor::move);
  onMouseDown = [this](const MouseEvent& e) { MouseDown(e); };
  onMouseMove = [this](const MouseEvent& e) { MouseMove(e); };
  onMouseUp = [this](const MouseEvent& e) { MouseUp(e); };
}

void TclFormMove::MouseDown(const MouseEvent& e) {
  if (!(e.shift & shiftLeft)) return;
  FDragging = true;
  FStartX = e.pos.x;
  FStartY = e.pos.y;
}

void TclFormMove::MouseMove(const MouseEvent& e) {
  if ((e.shift & shiftLeft) && FDragging) moveParent(e.pos);
}

void TclFormMove::MouseUp(const MouseEvent& e) {
  // On release the left button is no longer in shift; if it still is, or no drag began, the event
  // is ignored.
  if ((e.shift & shiftLeft) || !FDragging) return;
  FDragging = false;
  moveParent(e.pos);
}

void TclFormMove::moveParent(Point pos) {
  Container* p = parent();
  // Without a parent nothing moves.
  if (p == nullptr) return;
  const int dx = pos.x - FStartX, dy = pos.y - FStartY;
  // A form moves the way its title drags move it.
  if (Form* f = p->asForm()) {
    f->dragBy(dx, dy);
  } else {
    // Other containers keep their size and shift position: a parent at (100, 50) with the pointer
    // 7 right and 3 up of the start goes to (107, 47).
    p->setBounds(p->left() + dx, p->top() + dy, p->width(), p->height());
  }
}
