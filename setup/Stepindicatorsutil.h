// The numbered step indicators of the setup wizards: a red rounded box with its number per step and a
// double chevron between neighbours; the active step is lighter.
#pragma once

#include <cstdint>
#include <vector>

#include "Guicontrols.h"

class Form;

struct StepIndicatorItem {
  Image* separator = nullptr;  // none when the picture id is 0
  Shape* shape = nullptr;
  Label* number = nullptr;
};

struct StepIndicators {
  Form* owner = nullptr;
  int count = 3;
  int32_t separatorPicture = 21305;
  uint8_t separatorKind = 1;
  int separatorWidth = 12;
  int separatorHeight = 10;
  int indicatorWidth = 23;
  int indicatorHeight = 23;
  int indicatorBorderWidth = 0;
  Colour inactiveFill = rgb(163, 0, 0);
  Colour inactiveBorder = rgb(163, 0, 0);
  Colour activeFill = rgb(204, 51, 51);
  Colour activeBorder = rgb(204, 51, 51);
  Colour inactiveNumber = kWhite;
  Colour activeNumber = kWhite;
  std::vector<StepIndicatorItem> items;
};

constexpr int kStepsTop = 100;
constexpr int kStepsLeft = 32;

// The wizards' indicators on owner: every element hidden, at top 100, laid out from x 32. nullptr
// when an element cannot be made (the form still owns whatever was made).
StepIndicators* CreateStepIndicators(Form* owner);
// Puts every item at top y; a separator is centred on its indicator's height.
void SetStepsTop(StepIndicators* steps, int y);
// Lays the items out from x to the right.
void LayoutSteps(StepIndicators* steps, int x);
// 0 hides everything; otherwise shows every item with step n lit, and no separator before the first.
void SetStep(StepIndicators* steps, uint32_t n);
