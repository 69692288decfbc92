// The base of the compound controls: a windowless placeholder that paints nothing and keeps the
// ordinary elements it is made of (labels, images, shapes) in step with its own properties.
#pragma once

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "Guielement.h"

class TclCustomControl;
using TclNotifyEvent = std::function<void(TclCustomControl* sender)>;

class TclCustomControl : public Element {
 public:
  // Creates nothing but the placeholder; the owner destroys it (and the elements made for it).
  explicit TclCustomControl(Container* owner) : owner_(owner) {}

  Container* owner() const { return owner_; }

  // Each setter applies to the placeholder; subclasses forward it to their elements.
  virtual void SetParent(Container* parent);
  virtual void SetAnchors(Anchors anchors);
  virtual void SetAlign(Align align);
  virtual bool GetVisible();
  virtual void SetVisible(bool visible);
  virtual int GetTop();
  virtual void SetTop(int top);
  virtual int GetLeft();
  virtual void SetLeft(int left);
  virtual int GetHeight();
  virtual void SetHeight(int height);
  virtual int GetWidth();
  virtual void SetWidth(int width);
  virtual bool GetEnabled();
  virtual void SetEnabled(bool enabled);
  virtual Cursor GetCursor();
  virtual void SetCursor(Cursor cursor);
  virtual bool GetShowHint();
  virtual void SetShowHint(bool show);
  virtual std::u16string GetHint();
  virtual void SetHint(std::u16string_view hint);
  virtual TclNotifyEvent GetOnClick();
  virtual void SetOnClick(TclNotifyEvent handler);
  // Raises the elements so that the one that takes the mouse ends on top.
  virtual void BringToFront() {}

 protected:
  // A new element owned by the control's owner, not yet on any parent; nullptr when it cannot be made.
  template <class T>
  T* newElement() {
    if (owner_ == nullptr) return nullptr;
    std::unique_ptr<T> element(new (std::nothrow) T());
    if (!element) return nullptr;
    return static_cast<T*>(owner_->own(std::move(element)));
  }
  // Detaches and destroys an element made by newElement and clears the field that held it.
  template <class T>
  void destroyElement(T*& element) {
    if (element == nullptr) return;
    // The owner may have destroyed it already (it dies with the owner, before this control).
    if (owner_ != nullptr) owner_->destroyOwned(element);
    element = nullptr;
  }

 private:
  Container* owner_;
  TclNotifyEvent onClickHandler_;
};

// A compound control of class T, constructed and owned by owner; CreateControls is the caller's next
// step. nullptr without an owner or memory.
template <class T>
T* CreateTclControl(Container* owner) {
  if (owner == nullptr) return nullptr;
  std::unique_ptr<T> control(new (std::nothrow) T(owner));
  if (!control) return nullptr;
  return static_cast<T*>(owner->own(std::move(control)));
}

// Destroys a compound control before its owner does; its elements stay with the owner unless the
// class destroys them itself.
void DestroyTclControl(TclCustomControl* control);
