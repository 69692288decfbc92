/*
 * Builds the bar from three elements: a frame at the control's bounds, a bar one pixel in from its
 * top-left and two pixels shorter, and a text label that is parented but never placed here.
 * SetPosition recomputes the bar's width and text; the destructor destroys all three elements.
 */
#include "Tclstdprogressbar.h"

#include <algorithm>
#include <cstdio>

int progressBarWidth(int frameWidth, float percent) {
  if (percent == 0) return 0;
  // Example: a frame 102 wide at 42.5 percent has 100 inside, giving 42.5 and so 42; 150 percent
  // gives 150, clamped to 100; a negative percent gives 0.
  const int inside = std::max(frameWidth - 2, 0);
  // Truncated toward zero, as the cast does; never outside the frame, whatever a caller passes.
  const double width = double(inside) * double(percent) / 100.0;
  return width > 0 ? int(std::min(width, double(inside))) : 0;
}

std::u16string progressText(float percent) {
  char text[64];
  // For 42.5 this yields "42.50 %".
  std::snprintf(text, sizeof(text), "%.2f %%", double(percent));
  // Widened one char at a time, which holds because snprintf here writes only ASCII.
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

TclStdProgressBar::~TclStdProgressBar() {
  destroyElement(FBar);
  destroyElement(FText);
  destroyElement(FFrame);
}

void TclStdProgressBar::SetParent(Container* parent) {
  FFrame->setParent(parent);
  FBar->setParent(parent);
  FText->setParent(parent);
  // The base goes last, so InitAppearance and raising run once all three elements are on the
  // parent.
  TclCustomProgressBar::SetParent(parent);
}

void TclStdProgressBar::SetVisible(bool visible) {
  TclCustomProgressBar::SetVisible(visible);
  FFrame->setVisible(visible);
  FBar->setVisible(visible);
  FText->setVisible(visible);
}

void TclStdProgressBar::SetTop(int top) {
  TclCustomProgressBar::SetTop(top);
  FFrame->setTop(top);
  FBar->setTop(top + 1);
}

void TclStdProgressBar::SetLeft(int left) {
  TclCustomProgressBar::SetLeft(left);
  FFrame->setLeft(left);
  FBar->setLeft(left + 1);
}

void TclStdProgressBar::SetHeight(int height) {
  TclCustomProgressBar::SetHeight(height);
  FFrame->setHeight(height);
  FBar->setHeight(height - 2);
}

void TclStdProgressBar::SetWidth(int width) {
  TclCustomProgressBar::SetWidth(width);
  // Only the frame resizes; the bar's width changes on the next SetPosition.
  FFrame->setWidth(width);
}

void TclStdProgressBar::InitAppearance() {
  FFrame->setKind(ShapeKind::rectangle);
  FFrame->setBrushStyle(BrushStyle::clear);
  FFrame->setPenWidth(1);
  FFrame->setPenColour(FFrameColor);
  FBar->setKind(ShapeKind::rectangle);
  // The bar starts empty until a position is set.
  FBar->setWidth(0);
  FBar->setBrushColour(FBarColor);
  FBar->setPenWidth(0);
  FBar->setPenColour(FBarColor);
  FText->setTransparent(true);
  FText->setAutoSize(true);
  FText->setAlignment(TextAlign::centre);
  FText->setParentFont(false);
  FText->setFontFace(u"Arial");
  FText->setFontColour(FTextColor);
  FText->setText(u"");
}

void TclStdProgressBar::SetPosition(float percent) {
  FPosition = percent;
  FBar->setWidth(progressBarWidth(FFrame->width(), percent));
  FText->setText(progressText(percent));
}

bool TclStdProgressBar::CreateControls() {
  FFrame = newElement<Shape>();
  // Elements made before a failure stay in their fields; the destructor's destroyElement skips the
  // ones still nullptr.
  if (FFrame == nullptr) return false;
  FBar = newElement<Shape>();
  if (FBar == nullptr) return false;
  FText = newElement<Label>();
  return FText != nullptr;
}
