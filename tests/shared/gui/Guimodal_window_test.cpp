// A modal form over the main form, seen on the whole screen (Wine under Xvfb): what the display
// shows where the dialog is must be what the dialog paints, not only what its own window holds.
#include <gtest/gtest.h>
#include <windows.h>

#include "Guiapplication.h"
#include "Guicontrols.h"
#include "Guitestdriver.h"

namespace {

TEST(GuiModalWindow, AModalFormShowsOnTheScreenAsItPaintsItself) {
  mouseAway();
  // The main form as the eraser has it: rounded, dark, and under the whole dialog.
  Form main;
  main.setBounds(40, 40, 600, 420);
  main.setColour(rgb(40, 40, 40));
  main.setRoundedOutline(24);
  Form::setMainForm(&main);
  main.show();

  Form dialog;
  dialog.setClientSize(240, 180);
  dialog.setPosition(FormPosition::mainFormCentre);
  dialog.setColour(rgb(230, 200, 40));
  Shape* mark = dialog.make<Shape>();
  mark->setBounds(20, 20, 80, 60);
  mark->setBrushColour(rgb(20, 90, 200));
  mark->setPenWidth(0);
  Edit* code = dialog.make<Edit>();
  code->setBounds(120, 130, 100, 23);

  std::string mismatch = "not compared";
  Colour painted = 0;
  application().post([&] {
    pumpMessages(200);
    painted = pixelAt(captureWindow(dialog.handle()), 50, 50);
    mismatch = screenMismatch(dialog.handle());
    saveScreenScreenshot("screen-modal");
    dialog.setModalResult(kModalOk);
  });
  EXPECT_EQ(dialog.showModal(), kModalOk);
  Form::setMainForm(nullptr);

  EXPECT_EQ(painted, rgb(20, 90, 200)) << "the dialog paints its own picture";
  EXPECT_EQ(mismatch, "") << "the dialog's area of the screen, its edit included";
}

}  // namespace
