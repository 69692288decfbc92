// The standard progress bar: a one-pixel frame, a filled bar one pixel inside it growing from the
// left, and a label with the percentage ("42.50 %") that the caller places.
#pragma once

#include <string>

#include "Guicontrols.h"
#include "Tclcustomprogressbar.h"

class TclStdProgressBar : public TclCustomProgressBar {
 public:
  explicit TclStdProgressBar(Container* owner) : TclCustomProgressBar(owner) {}
  // Unlike the buttons, the bar takes its elements with it.
  ~TclStdProgressBar() override;

  void SetParent(Container* parent) override;
  void SetVisible(bool visible) override;
  void SetTop(int top) override;
  void SetLeft(int left) override;
  void SetHeight(int height) override;
  void SetWidth(int width) override;
  void InitAppearance() override;
  void SetPosition(float percent) override;
  bool CreateControls() override;

  Shape* FFrame = nullptr;
  Shape* FBar = nullptr;
  Label* FText = nullptr;
  Colour FFrameColor = kBlack;
  Colour FBarColor = kBlack;
  Colour FTextColor = kBlack;
};

// The bar's width inside a frame of frameWidth at percent (kept inside the frame for values past 0
// to 100), and the text shown for it.
int progressBarWidth(int frameWidth, float percent);
std::u16string progressText(float percent);
