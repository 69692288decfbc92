/*
 * Makes rectangle shapes owned by a container. newShape allocates without throwing, hands
 * ownership to the container and parents the shape there. The creators then style it as an outline
 * frame over the container or as a filled box at given bounds.
 */
#include "Bccomponentutil.h"

#include <memory>
#include <new>

namespace {

// Returns nullptr for a null container or a failed allocation; the returned pointer stays owned by
// the control.
Shape* newShape(Container* control) {
  if (control == nullptr) return nullptr;
  std::unique_ptr<Shape> shape(new (std::nothrow) Shape());
  if (!shape) return nullptr;
  auto* raw = static_cast<Shape*>(control->own(std::move(shape)));
  raw->setParent(control);
  return raw;
}

}  // namespace

Shape* CreateFrameShape(Container* control, int penWidth, Colour penColour) {
  Shape* s = newShape(control);
  if (s == nullptr) return nullptr;
  s->setKind(ShapeKind::rectangle);
  s->setBrushStyle(BrushStyle::clear);
  s->setPenWidth(penWidth);
  s->setPenColour(penColour);
  s->setBounds(0, 0, control->width(), control->height());
  s->setAnchors(kAnchorsAll);
  return s;
}

// Takes top before left and height before width, the reverse of setBounds' order.
Shape* CreateRectShape(Container* control, int top, int left, int height, int width, Colour colour) {
  Shape* s = newShape(control);
  if (s == nullptr) return nullptr;
  s->setKind(ShapeKind::rectangle);
  s->setBounds(left, top, width, height);
  s->setPenColour(colour);
  s->setBrushColour(colour);
  return s;
}
