/*
 * Creates a drag strip without throwing, gives it to the form to own, parents it there, and sizes
 * it at the origin.
 */
#include "Formmoveutil.h"

#include <memory>
#include <new>

#include "Guiform.h"

TclFormMove* CreateFormMove(Form* form, int width, int height) {
  if (form == nullptr) return nullptr;
  std::unique_ptr<TclFormMove> strip(new (std::nothrow) TclFormMove(form));
  if (!strip) return nullptr;
  auto* raw = static_cast<TclFormMove*>(form->own(std::move(strip)));
  raw->setParent(form);
  raw->setBounds(0, 0, 0, 0);
  raw->setHeight(height);
  raw->setWidth(width);
  return raw;
}
