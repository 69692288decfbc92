// The elements of the installer's pages that exist once per program: the language combo box, the
// install location box, and the check boxes' factory.
#pragma once

#include <memory>
#include <string_view>

#include "Combolanguageutil.h"
#include "Guicontrols.h"
#include "Guinative.h"
#include "Tclcheckbutton.h"

// The language box as a select-only combo box; each item carries its table.
class LanguageComboBox : public LanguageBox {
 public:
  explicit LanguageComboBox(ComboBox* combo) : combo_(combo) {}
  void clearItems() override { combo_->clear(); }
  void addItem(const char16_t* caption, clMsgObject* table) override {
    combo_->addItem(caption, reinterpret_cast<intptr_t>(table));
  }
  int32_t itemCount() const override { return combo_->count(); }
  void selectItem(int32_t index) override { combo_->setItemIndex(index); }
  int32_t selectedItem() const override { return combo_->itemIndex(); }
  clMsgObject* itemTable(int32_t index) const override {
    return reinterpret_cast<clMsgObject*>(combo_->itemValue(index));
  }
  void setCharset(uint8_t charset) override { combo_->setFontCharset(charset); }

 private:
  ComboBox* combo_;
};

// The language combo box on the form: hidden, select-only, hand cursor, Arial black 12 pixels, width
// 226, in front of the other elements, owned by the form; nullptr without a form.
ComboBox* CreateLanguageCombo(Form* form);

// The install location: a 400 x 20 rectangle with the path as its label 16 pixels inside.
struct LocationBox {
  Shape* box = nullptr;
  Label* path = nullptr;
  void SetLeft(int left);
  void SetVisible(bool visible);
};
// Hidden, at (30, 248); its elements belong to the form. nullptr without a form.
std::unique_ptr<LocationBox> CreateLocationBox(Form* form, std::u16string_view folder);

// A check box of the installer (16 x 17 pictures), unticked and visible; nullptr when it cannot be made.
TclCheckButton* CreateSetupCheckBox(Form* form);
