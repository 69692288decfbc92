/*
 * Builds the numbered step row on a wizard form and drives it. CreateStepIndicators makes, for
 * each step, an optional separator image, a rounded shape and a number label, all hidden and owned
 * by the form, so StepIndicators only holds raw pointers to them. SetStepsTop and LayoutSteps then
 * place the elements. SetStep shows them and colours the active step.
 */
#include "Stepindicatorsutil.h"

#include <memory>
#include <new>
#include <string>

#include "Bcimageutil.h"
#include "Guiform.h"
#include "Setuppageutil.h"

namespace {

// The form takes ownership through own(), and the returned pointer stays valid as long as the form
// does. The element starts hidden, so nothing appears before SetStep. Returns nullptr only when
// allocation fails.
template <class T>
T* makeOn(Form* owner) {
  std::unique_ptr<T> element(new (std::nothrow) T());
  if (!element) return nullptr;
  T* raw = static_cast<T*>(owner->own(std::move(element)));
  raw->setParent(owner);
  raw->hide();
  return raw;
}

}  // namespace

StepIndicators* CreateStepIndicators(Form* owner) {
  if (owner == nullptr) return nullptr;
  std::unique_ptr<StepIndicators> steps(new (std::nothrow) StepIndicators());
  if (!steps) return nullptr;
  steps->owner = owner;
  for (int i = 0; i < steps->count; ++i) {
    StepIndicatorItem item;
    if (steps->separatorPicture != 0) {
      item.separator = makeOn<Image>(owner);
      if (item.separator == nullptr) return nullptr;
      item.separator->setTransparent(true);
      item.separator->setAutoSize(true);
      LoadImage(item.separator, steps->separatorPicture, steps->separatorKind);
    }
    item.shape = makeOn<Shape>(owner);
    item.number = makeOn<Label>(owner);
    if (item.shape == nullptr || item.number == nullptr) return nullptr;
    item.shape->setKind(ShapeKind::roundRect);
    item.shape->setPenWidth(steps->indicatorBorderWidth);
    item.shape->setBounds(0, 0, steps->indicatorWidth, steps->indicatorHeight);
    item.number->setAutoSize(false);
    item.number->setTransparent(true);
    item.number->setAlignment(TextAlign::centre);
    item.number->setLayout(TextLayout::centre);
    item.number->setFont(
        Font{u"Arial", owner->font().height, fontBold, steps->inactiveNumber, kDefaultCharset});
    item.number->setBounds(0, 0, steps->indicatorWidth, steps->indicatorHeight);
    // The label is a single character counted up from '1': with the default count of 3 the labels
    // read "1", "2", "3".
    item.number->setText(std::u16string(1, char16_t(u'1' + i)));
    steps->items.push_back(item);
  }
  SetStepsTop(steps.get(), kStepsTop);
  LayoutSteps(steps.get(), kStepsLeft);
  return steps.release();
}

void SetStepsTop(StepIndicators* steps, int y) {
  if (steps == nullptr) return;
  for (StepIndicatorItem& item : steps->items) {
    if (item.separator != nullptr)
      item.separator->setTop(y + (steps->indicatorHeight - steps->separatorHeight) / 2);
    item.shape->setTop(y);
    item.number->setTop(y);
  }
}

void LayoutSteps(StepIndicators* steps, int x) {
  if (steps == nullptr) return;
  for (StepIndicatorItem& item : steps->items) {
    int indicatorLeft = x;
    if (item.separator != nullptr) {
      item.separator->setLeft(x);
      // With the defaults from x 32: the separator is at 32, the box at 32 + 12 + 8 = 52, and the
      // next item starts at 32 + 23 + 12 + 16 = 83. That leaves 8 pixels after the box, which ends
      // at 75, matching the 8 before it.
      indicatorLeft = x + steps->separatorWidth + 8;
      x += steps->indicatorWidth + steps->separatorWidth + 16;
    } else {
      x += steps->indicatorWidth + 16;
    }
    item.shape->setLeft(indicatorLeft);
    item.number->setLeft(indicatorLeft);
  }
}

void SetStep(StepIndicators* steps, uint32_t n) {
  if (steps == nullptr) return;
  for (size_t i = 0; i < steps->items.size(); ++i) {
    StepIndicatorItem& item = steps->items[i];
    const bool show = n != 0;
    // n counts from 1. An n above the item count shows every item unlit.
    const bool lit = i + 1 == n;
    if (item.separator != nullptr) item.separator->setVisible(show);
    item.shape->setVisible(show);
    item.number->setVisible(show);
    if (!show) continue;
    item.shape->setPenColour(lit ? steps->activeBorder : steps->inactiveBorder);
    item.shape->setBrushColour(lit ? steps->activeFill : steps->inactiveFill);
    item.number->setFontColour(lit ? steps->activeNumber : steps->inactiveNumber);
  }
  // Nothing comes before the first step.
  if (n != 0 && !steps->items.empty() && steps->items[0].separator != nullptr)
    steps->items[0].separator->hide();
  processFrameMessages();
}
