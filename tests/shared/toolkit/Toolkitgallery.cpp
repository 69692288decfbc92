/*
 * Builds a white gallery form with bands, a title bar, a one-pixel frame and a drag strip across
 * the top. It then lays out one row each of box, caption and image buttons, a 3 by 3 grid of check
 * buttons and three progress bars, and records each control in a ToolkitGallery for the tests to
 * find. Controls go through created, which gives null unless CreateControls succeeds. A last pass
 * turns column 1 hot with MouseEnter and column 2 disabled, so normal, hot and disabled stand side
 * by side.
 */
#include "Toolkitgallery.h"

#include "Bccomponentutil.h"
#include "Formmoveutil.h"
#include "Formutil.h"
#include "Setupcomponentutil.h"

namespace {

const Colour kBand = rgb(240, 240, 240);

// Makes a transparent label sized to its own text, so the band or form colour shows around the
// letters; setBounds keeps the label's current width and height and only moves it.
Label* caption(Form& form, int left, int top, const char16_t* text) {
  Label* l = form.make<Label>();
  l->setTransparent(true);
  l->setText(text);
  l->setBounds(left, top, l->width(), l->height());
  return l;
}

template <class T>
T* created(Container* owner) {
  T* c = CreateTclControl<T>(owner);
  return c != nullptr && c->CreateControls() ? c : nullptr;
}

}  // namespace

// Hot shows the same picture as normal, and the third state reuses the checked pictures; the
// window tests compare FCurrentImageId against exactly these ids.
TclCheckButton* createSetupCheckButton(Container* owner) {
  auto* b = created<TclCheckButton>(owner);
  if (b == nullptr) return nullptr;
  b->FResourceKind = 1;
  b->FCheckedNormal = 21201, b->FCheckedDisabled = 21202, b->FCheckedHot = 21201;
  b->FUncheckedNormal = 21203, b->FUncheckedDisabled = 21204, b->FUncheckedHot = 21203;
  b->FThirdNormal = 21201, b->FThirdDisabled = 21202;
  b->SetParent(owner);
  return b;
}

// The bar spans x 24 to 475 at 16 high, and its text label gets the same left and width 20 pixels
// lower with centred text, so each percentage sits under its bar.
TclStdProgressBar* createSetupProgressBar(Container* owner, int top) {
  auto* p = created<TclStdProgressBar>(owner);
  if (p == nullptr) return nullptr;
  p->FFrameColor = kBlack;
  p->FBarColor = kProgressBarColour;
  p->FTextColor = kBlack;
  p->SetParent(owner);
  p->SetLeft(24);
  p->SetTop(top);
  p->SetWidth(452);
  p->SetHeight(16);
  p->FText->setFontHeight(16);
  p->FText->setAutoSize(false);
  p->FText->setAlignment(TextAlign::centre);
  p->FText->setBounds(24, top + 20, 452, 16);
  return p;
}

ToolkitGallery buildToolkitGallery(Form& form) {
  ToolkitGallery g;
  form.setClientSize(kGalleryWidth, kGalleryHeight);
  form.setColour(kWhite);
  form.setFontHeight(16);
  form.setFontFace(u"Arial");
  CreateTopBand(&form, 24, 55, kBand);
  CreateBottomBand(&form, 45, kBand);
  g.titleBar = CreateTitleBar(&form);
  CreateFrameShape(&form, 1, kBlack);
  // The strip covers the whole client width at title bar height, which is why the drag test can
  // press at 200,10.
  g.strip = CreateFormMove(&form, form.clientWidth(), kTitleBarHeight);
  caption(form, 24, 60, u"Normal, hot and disabled");

  const char16_t* names[3] = {u"Next >", u"Hot", u"Cancel"};
  for (int i = 0; i < 3; ++i) {
    TclBoxCaptionButton* b = CreateFrameButton(&form);
    b->SetLeft(24 + i * 120);
    b->SetTop(96);
    b->SetCaption(names[i]);
    b->SetOnClick([](TclCustomControl*) {});
    g.box[i] = b;

    auto* c = created<TclCaptionButton>(&form);
    c->SetParent(&form);
    c->SetLeft(24 + i * 120);
    c->SetTop(132);
    c->SetWidth(100);
    c->SetHeight(24);
    c->SetCaption(names[i]);
    c->SetOnClick([](TclCustomControl*) {});
    g.caption[i] = c;

    auto* im = created<TclImageButton>(&form);
    im->FResourceKind = 2;
    im->FImageNormal = 21304;
    im->FResizable = true;
    im->SetParent(&form);
    im->SetLeft(400 + i * 50);
    im->SetTop(92);
    im->SetWidth(32);
    im->SetHeight(32);
    im->SetCaption(u"Velmora");
    g.image[i] = im;
  }

  const char16_t* states[3] = {u"Unchecked", u"Checked", u"Third state"};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      TclCheckButton* b = createSetupCheckButton(&form);
      b->SetLeft(24 + col * 160);
      b->SetTop(168 + row * 26);
      // The row index doubles as the state: 0 unchecked, 1 checked, 2 third, matching states and
      // the header's row order; each caption starts 24 pixels right of its box.
      b->SetState(uint8_t(row));
      g.check[row][col] = b;
      caption(form, 24 + col * 160 + 24, 168 + row * 26, states[row]);
    }
  }

  // 33.333 % of the bar's 450 inner pixels fills 149 of them and shows as "33.33 %", both checked
  // by the gallery test.
  const float positions[3] = {0, 33.333f, 100};
  for (int i = 0; i < 3; ++i) {
    g.progress[i] = createSetupProgressBar(&form, 252 + i * 38);
    g.progress[i]->SetVisible(true);
    g.progress[i]->SetPosition(positions[i]);
  }

  // The hot and disabled columns.
  for (int i = 1; i < 3; ++i) {
    // Pass i = 1 makes this column hot and i = 2 disables it; column 0 is never touched and stays
    // normal.
    TclCustomButton* column[] = {g.box[i],      g.caption[i],  g.image[i],
                                 g.check[0][i], g.check[1][i], g.check[2][i]};
    for (TclCustomButton* b : column) {
      if (i == 1) {
        b->MouseEnter();
      } else {
        b->SetEnabled(false);
      }
    }
  }
  return g;
}
