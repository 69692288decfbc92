// The system windows of native controls: EDIT for edits and memos, COMBOBOX, and the common
// controls' progress bar, as child windows of their form.

// clang-format off
#include "Guiplatform_win.h"  // windows.h first: the common controls need its types
#include <commctrl.h>
#include <windowsx.h>
// clang-format on

#include <algorithm>

#include "Guiform.h"
#include "Guinative.h"
#include "Guiplatform.h"

namespace {

// Memos show line breaks only as CR LF.
std::wstring withCrLf(std::u16string_view text) {
  // Each LF not already preceded by CR gets a CR put before it, so existing CR LF pairs are not
  // doubled: u"a\nb\r\nc" becomes L"a\r\nb\r\nc". The reserve is only the input size, so the
  // string grows once CRs are added.
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out.push_back(L'\r');
    out.push_back(wchar_t(text[i]));
  }
  return out;
}

// Owns one child window of the form. It keeps the last placement, font and memo style so that
// setStyle can build the window again and restore them.
class WinNative : public NativeHandle {
 public:
  WinNative(NativeKind kind, Form& form, NativeControl& control)
      : kind_(kind), form_(form), control_(control) {
    initCommonControls();
    create();
  }
  ~WinNative() override {
    // window_ stays null when CreateWindowExW failed.
    if (window_ != nullptr) DestroyWindow(window_);
  }

  void* handle() const override { return window_; }

  void place(const Rect& r, bool showing, bool enabled) override {
    // Stored so that applyPlace can apply them again after setStyle makes a new window.
    rect_ = r, showing_ = showing, enabled_ = enabled;
    applyPlace();
  }
  void setFont(const Font& font) override {
    // Kept because a window made again by setStyle starts without this font.
    font_ = font;
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle(font)), TRUE);
  }
  // The colour itself is not stored here; only a repaint of the whole window is requested.
  void setColour(Colour) override { InvalidateRect(window_, nullptr, TRUE); }
  void raise(bool toTop) override {
    SetWindowPos(window_, toTop ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  std::u16string text() const override {
    const int length = GetWindowTextLengthW(window_);
    // One extra unit for the terminating NUL that GetWindowTextW writes.
    std::wstring buffer(size_t(length) + 1, L'\0');
    const int got = GetWindowTextW(window_, buffer.data(), length + 1);
    // A failed read returns 0 or less, which is clamped to an empty text.
    return fromWide(buffer.data(), size_t(std::max(got, 0)));
  }
  void setText(std::u16string_view text) override {
    // Only memos get LF turned into CR LF; single-line edits and combos take the text as it is.
    const std::wstring wide = kind_ == NativeKind::memo ? withCrLf(text) : wideString(text);
    SetWindowTextW(window_, wide.c_str());
  }

  void clearItems() override { SendMessageW(window_, CB_RESETCONTENT, 0, 0); }
  void addItem(std::u16string_view text) override {
    const std::wstring wide = wideString(text);
    SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  // CB_GETCURSEL gives CB_ERR (-1) when no item is selected.
  int itemIndex() const override { return int(SendMessageW(window_, CB_GETCURSEL, 0, 0)); }
  void setItemIndex(int index) override { SendMessageW(window_, CB_SETCURSEL, WPARAM(index), 0); }

  void setStyle(bool readOnly, bool horizontal, bool vertical, bool wordWrap) override {
    const DWORD style = memoStyle(readOnly, horizontal, vertical, wordWrap);
    // An unchanged style returns early, so the window is not destroyed for nothing.
    if (style == style_) return;
    // Scroll bars and wrapping are fixed when the window is made: it is made again with the text.
    const std::u16string kept = text();
    style_ = style;
    DestroyWindow(window_);
    // Font, text and placement belonged to the old window and are applied to the new one in this
    // order.
    create();
    setFont(font_);
    setText(kept);
    applyPlace();
  }

  void setRange(int minimum, int maximum) override {
    // PBM_SETRANGE32 takes full int bounds in wParam and lParam, not 16-bit ones.
    SendMessageW(window_, PBM_SETRANGE32, minimum, maximum);
  }
  void setPosition(int position) override { SendMessageW(window_, PBM_SETPOS, WPARAM(position), 0); }

 private:
  static DWORD memoStyle(bool readOnly, bool horizontal, bool vertical, bool wordWrap) {
    DWORD s = ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
    if (readOnly) s |= ES_READONLY;
    if (horizontal) s |= WS_HSCROLL;
    if (vertical) s |= WS_VSCROLL;
    // A multiline edit without ES_AUTOHSCROLL wraps words. With wordWrap true and no horizontal
    // bar the flag is left out and lines wrap; a horizontal bar always turns wrapping off.
    if (!wordWrap || horizontal) s |= ES_AUTOHSCROLL;
    return s;
  }

  void create() {
    const wchar_t* cls = WC_EDITW;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD ex = 0;
    switch (kind_) {
      case NativeKind::edit:
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        ex = WS_EX_CLIENTEDGE;
        break;
      case NativeKind::memo:
        // A style_ of 0 means setStyle has not run yet. The default memo wraps words, has no
        // scroll bars and is not read-only.
        if (style_ == 0) style_ = memoStyle(false, false, false, true);
        style |= WS_TABSTOP | style_;
        ex = WS_EX_CLIENTEDGE;
        break;
      case NativeKind::comboList:
      case NativeKind::comboEdit:
        cls = WC_COMBOBOXW;
        style |= WS_TABSTOP | WS_VSCROLL |
                 (kind_ == NativeKind::comboList ? CBS_DROPDOWNLIST : CBS_DROPDOWN | CBS_AUTOHSCROLL);
        break;
      case NativeKind::progressBar:
        cls = PROGRESS_CLASSW;
        style |= PBS_SMOOTH;
        break;
    }
    // Made at zero size and without WS_VISIBLE, so it stays hidden until applyPlace sizes and
    // shows it.
    window_ = CreateWindowExW(ex, cls, L"", style, 0, 0, 0, 0, static_cast<HWND>(form_.handle()), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // The control_ reference is stored in the window's user data so the control can be found from
    // the HWND.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control_));
    // A limit of 0 lifts the edit's default text limit to its maximum.
    if (kind_ == NativeKind::edit || kind_ == NativeKind::memo) SendMessageW(window_, EM_SETLIMITTEXT, 0, 0);
  }

  void applyPlace() {
    int height = rect_.height;
    // A combo box's window also holds its drop-down list: room for eight items.
    if (kind_ == NativeKind::comboList || kind_ == NativeKind::comboEdit) {
      const int item = int(SendMessageW(window_, CB_GETITEMHEIGHT, 0, 0));
      // For example, with an item height of 16 the window grows by 16 * 8 + 2 = 130 pixels. Item
      // heights below 12, including a CB_ERR result, count as 12.
      height += 8 * std::max(item, 12) + 2;
    }
    // A hidden control keeps the keyboard focus otherwise, and keys would still change it unseen.
    if (!showing_ || !enabled_) {
      const HWND focus = GetFocus();
      if (focus != nullptr && (focus == window_ || IsChild(window_, focus))) SetFocus(GetParent(window_));
    }
    SetWindowPos(window_, nullptr, rect_.left, rect_.top, rect_.width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // Enabling comes after placement so the focus check above already saw the new state.
    EnableWindow(window_, enabled_);
  }

  NativeKind kind_;
  Form& form_;
  NativeControl& control_;
  HWND window_ = nullptr;
  DWORD style_ = 0;
  Font font_;
  Rect rect_;
  bool showing_ = false;
  bool enabled_ = true;
};

}  // namespace

std::unique_ptr<NativeHandle> createNativeHandle(NativeKind kind, Form& form, NativeControl& control) {
  return std::make_unique<WinNative>(kind, form, control);
}
