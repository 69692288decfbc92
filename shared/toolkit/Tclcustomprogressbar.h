// The base of the progress bars: the position in percent.
#pragma once

#include "Tclcustomcontrol.h"

class TclCustomProgressBar : public TclCustomControl {
 public:
  explicit TclCustomProgressBar(Container* owner) : TclCustomControl(owner) {}

  void SetParent(Container* parent) override;

  virtual void InitAppearance() {}
  virtual float GetPosition() { return FPosition; }
  virtual void SetPosition(float percent) { FPosition = percent; }
  virtual bool CreateControls() { return true; }

  float FPosition = 0;
};
