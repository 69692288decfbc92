// The window of a form: a borderless popup that paints its elements through a back buffer, turns
// mouse messages into the form's mouse input, and runs modal loops.

// clang-format off
#include "Guiplatform_win.h"  // windows.h first: the common controls need its types
#include <commctrl.h>
#include <windowsx.h>
// clang-format on

#include <vector>

#include "Guiapplication.h"
#include "Guiform.h"
#include "Guinative.h"
#include "Guiplatform.h"

// The same name that isFormWindow compares against when choosing an owner.
const wchar_t kFormClassName[] = L"VelmoraForm";

namespace {

LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers once per process on first use. A failed registration is not retried, and window
// creation then leaves window_ null.
void registerFormClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // CS_DBLCLKS is needed for the WM_LBUTTONDBLCLK messages that become double clicks.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = formProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kFormClassName;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

// Alt is not in the mouse message's key flags, so it is read from the keyboard state, where a
// negative value means down.
ShiftState shiftOf(WPARAM keys) {
  ShiftState s = 0;
  if (keys & MK_SHIFT) s |= shiftShift;
  if (keys & MK_CONTROL) s |= shiftCtrl;
  if (keys & MK_LBUTTON) s |= shiftLeft;
  if (keys & MK_RBUTTON) s |= shiftRight;
  if (keys & MK_MBUTTON) s |= shiftMiddle;
  if (GetKeyState(VK_MENU) < 0) s |= shiftAlt;
  return s;
}

// Reads the NativeControl pointer stored in the child's GWLP_USERDATA; a null handle or a zero
// there gives null.
NativeControl* controlOf(HWND child) {
  return child != nullptr ? reinterpret_cast<NativeControl*>(GetWindowLongPtrW(child, GWLP_USERDATA))
                          : nullptr;
}

// Loaded once on first call. Every cursor other than hand and move, standard included, maps to the
// arrow.
HCURSOR cursorHandle(Cursor c) {
  static const HCURSOR arrow = LoadCursorW(nullptr, reinterpret_cast<const wchar_t*>(IDC_ARROW));
  static const HCURSOR hand = LoadCursorW(nullptr, reinterpret_cast<const wchar_t*>(IDC_HAND));
  static const HCURSOR move = LoadCursorW(nullptr, reinterpret_cast<const wchar_t*>(IDC_SIZEALL));
  return c == Cursor::hand ? hand : c == Cursor::move ? move : arrow;
}

// Records exactly the windows a modal loop disabled, so windows that were disabled before it stay
// disabled.
struct DisabledWindows {
  HWND except;
  std::vector<HWND> windows;
};

BOOL CALLBACK disableOne(HWND window, LPARAM data) {
  auto* d = reinterpret_cast<DisabledWindows*>(data);
  // Only visible, enabled windows are disabled and recorded; TRUE continues the enumeration.
  if (window != d->except && IsWindowVisible(window) && IsWindowEnabled(window)) {
    d->windows.push_back(window);
    EnableWindow(window, FALSE);
  }
  return TRUE;
}

class WinFormWindow : public FormWindow {
 public:
  explicit WinFormWindow(Form& form) : form_(form) {
    // The application window exists from the first form on, so that other threads can post.
    applicationWindow();
    registerFormClass();
    initCommonControls();
    const DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // Passing this as the creation parameter lets formProc attach the object at WM_NCCREATE,
    // before any message reaches onMessage.
    window_ = CreateWindowExW(0, kFormClassName, L"", style, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
  }
  // Clearing GWLP_USERDATA first sends the destruction messages to DefWindowProcW instead of this
  // object.
  ~WinFormWindow() override {
    if (tooltip_ != nullptr) DestroyWindow(tooltip_);
    if (window_ != nullptr) {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      DestroyWindow(window_);
    }
    if (backBuffer_ != nullptr) DeleteObject(backBuffer_);
  }

  void* handle() const override { return window_; }

  void setBounds(const Rect& r) override {
    // A minimised window keeps its place; it reports its bounds again when restored.
    if (IsIconic(window_)) return;
    SetWindowPos(window_, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void setVisible(bool visible) override {
    if (!visible) {
      ShowWindow(window_, SW_HIDE);
      return;
    }
    const bool main = Form::mainForm() == &form_;
    // The main form has the task-bar button; other forms ride on the window that was active (or on
    // the main form), so that they stay above it and have no button of their own.
    HWND owner = nullptr;
    if (!main) {
      HWND active = GetActiveWindow();
      owner = active != nullptr && active != window_ && isFormWindow(active) ? active : nullptr;
      if (owner == nullptr && Form::mainForm() != nullptr)
        owner = static_cast<HWND>(Form::mainForm()->handle());
    }
    // On a top-level window GWLP_HWNDPARENT sets the owner. It is set again on every show, because
    // the active window may differ each time.
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    LONG_PTR ex = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    ex = main ? (ex | WS_EX_APPWINDOW) : (ex & ~LONG_PTR(WS_EX_APPWINDOW));
    SetWindowLongPtrW(window_, GWL_EXSTYLE, ex);
    // A state requested while hidden is applied by this show command and then reset.
    const int show = pendingState_ == WindowState::maximised   ? SW_SHOWMAXIMIZED
                     : pendingState_ == WindowState::minimised ? SW_SHOWMINIMIZED
                                                               : SW_SHOW;
    pendingState_ = WindowState::normal;
    ShowWindow(window_, show);
    SetForegroundWindow(window_);
    // Paints at once through the back buffer, so the window does not first appear blank.
    UpdateWindow(window_);
  }

  void setCaption(std::u16string_view caption) override {
    const std::wstring text = wideString(caption);
    SetWindowTextW(window_, text.c_str());
  }

  void setAlwaysOnTop(bool on) override {
    SetWindowPos(window_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  void setOutline(int ellipse) override {
    RECT r;
    GetWindowRect(window_, &r);
    // The region's right and bottom edges lie outside it, hence one more pixel each way.
    HRGN region = ellipse > 0
                      ? CreateRoundRectRgn(0, 0, r.right - r.left + 1, r.bottom - r.top + 1, ellipse, ellipse)
                      : nullptr;
    // After a successful call the system owns the region, so it is not deleted here; a null region
    // removes the outline.
    SetWindowRgn(window_, region, TRUE);
  }

  WindowState windowState() const override {
    // While hidden, the window reports the state it will take when it is next shown.
    if (!IsWindowVisible(window_)) return pendingState_;
    return IsIconic(window_)   ? WindowState::minimised
           : IsZoomed(window_) ? WindowState::maximised
                               : WindowState::normal;
  }

  void setWindowState(WindowState state) override {
    if (!IsWindowVisible(window_)) {
      pendingState_ = state;
      return;
    }
    ShowWindow(window_, state == WindowState::maximised   ? SW_MAXIMIZE
                        : state == WindowState::minimised ? SW_MINIMIZE
                                                          : SW_RESTORE);
  }

  void activate() override {
    if (IsWindowVisible(window_)) SetForegroundWindow(window_);
  }

  void invalidate(const Rect& r) override {
    if (r.empty()) return;
    const RECT rc{r.left, r.top, r.right(), r.bottom()};
    // FALSE: the background is never erased, because the back buffer covers the area.
    InvalidateRect(window_, &rc, FALSE);
  }

  void setMouseCapture(bool on) override {
    // Remembers that the form asked for capture, so WM_CAPTURECHANGED reports a loss only for that
    // capture.
    captured_ = on;
    if (on) {
      SetCapture(window_);
    } else if (GetCapture() == window_) {
      ReleaseCapture();
    }
  }

  void scheduleHoverCheck() override {
    // Several tree changes before the posted message arrives produce a single hover check.
    if (hoverCheckPending_) return;
    hoverCheckPending_ = true;
    PostMessageW(window_, kHoverCheckMessage, 0, 0);
  }

  void hoverChanged() override {
    const Element* e = form_.mouse().hintElement();
    // With no hint element and no tooltip yet, nothing is created; the tooltip is made on the
    // first hint.
    if (e == nullptr && tooltip_ == nullptr) return;
    TOOLINFOW tool = toolInfo();
    if (e == nullptr) {
      SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
      return;
    }
    hintText_ = wideString(e->hint());
    // The element's form rectangle serves as client coordinates, since the whole window is client
    // area.
    const Rect r = e->formRect();
    tool.rect = RECT{r.left, r.top, r.right(), r.bottom()};
    tool.lpszText = hintText_.data();
    SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);
  }

  void runModal() override {
    DisabledWindows disabled{window_, {}};
    // Disables the other visible, enabled windows of this thread, so input goes only to this form.
    EnumThreadWindows(GetCurrentThreadId(), disableOne, reinterpret_cast<LPARAM>(&disabled));
    Application& app = application();
    while (form_.modalResult() == kModalNone && !app.terminated() && IsWindowVisible(window_)) {
      MSG msg;
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0) {
        // The program is ending: the outer loop has to see the quit too.
        app.setTerminated(true);
        PostQuitMessage(int(msg.wParam));
        break;
      }
      // -1 is a GetMessage error; the loop stops rather than spinning on it.
      if (got == -1) break;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Enabled again before this form hides, so that the activation goes back to its owner.
    for (HWND w : disabled.windows) {
      if (IsWindow(w)) EnableWindow(w, TRUE);
    }
  }

  void closed() override {
    // Closing the main form ends the program; other forms only hide.
    if (Form::mainForm() == &form_) application().terminate();
  }

  LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void attach(HWND window) { window_ = window; }

 private:
  // The single tool is identified by window_ and id 1. The first call creates the tooltip and adds
  // the tool with TTF_SUBCLASS, so the tooltip watches the form's mouse messages itself; later
  // calls return only the identity needed by the update messages.
  TOOLINFOW toolInfo() {
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = window_;
    tool.uId = 1;
    if (tooltip_ == nullptr) {
      tooltip_ = CreateWindowExW(
          WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
      tool.uFlags = TTF_SUBCLASS;
      tool.lpszText = const_cast<wchar_t*>(L"");
      SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return tool;
  }

  void paint();
  void mouseButton(MouseButton button, bool down, bool doubleClick, WPARAM wParam, LPARAM lParam);
  bool setCursor(WPARAM wParam, LPARAM lParam);
  void activated(bool active);
  LRESULT controlColour(HDC dc, HWND child, UINT message, WPARAM wParam, LPARAM lParam);

  Form& form_;
  HWND window_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND lastFocus_ = nullptr;
  HBITMAP backBuffer_ = nullptr;
  Size backSize_;
  std::wstring hintText_;
  WindowState pendingState_ = WindowState::normal;
  bool captured_ = false;
  bool tracking_ = false;
  bool hoverCheckPending_ = false;
};

void WinFormWindow::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  RECT client;
  GetClientRect(window_, &client);
  const Size size{client.right, client.bottom};
  // The buffer is recreated only when the client size changes. Only the invalid rectangle is
  // painted and copied, and the rest keeps what earlier paints left there.
  if (backBuffer_ == nullptr || !(backSize_ == size)) {
    if (backBuffer_ != nullptr) DeleteObject(backBuffer_);
    // A zero-size client still gets a 1x1 bitmap.
    backBuffer_ = CreateCompatibleBitmap(dc, std::max(size.width, 1), std::max(size.height, 1));
    backSize_ = size;
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, backBuffer_);
  const RECT& p = ps.rcPaint;
  paintFormArea(form_, memory, Rect{p.left, p.top, p.right - p.left, p.bottom - p.top});
  BitBlt(dc, p.left, p.top, p.right - p.left, p.bottom - p.top, memory, p.left, p.top, SRCCOPY);
  // The old bitmap goes back before the memory DC is deleted, so the back buffer stays usable for
  // the next paint.
  SelectObject(memory, old);
  DeleteDC(memory);
  EndPaint(window_, &ps);
}

void WinFormWindow::mouseButton(MouseButton button, bool down, bool doubleClick, WPARAM wParam,
                                LPARAM lParam) {
  // The signed macros keep negative positions, which occur left of or above the window while the
  // mouse is captured.
  const Point pos{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (down) {
    form_.mouse().press(button, pos, shiftOf(wParam), doubleClick);
  } else {
    form_.mouse().release(button, pos, shiftOf(wParam));
  }
}

bool WinFormWindow::setCursor(WPARAM wParam, LPARAM lParam) {
  // Only client-area hits get a chosen cursor; false lets DefWindowProcW decide.
  if (LOWORD(lParam) != HTCLIENT) return false;
  HWND over = reinterpret_cast<HWND>(wParam);
  if (over == window_) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(window_, &p);
    SetCursor(cursorHandle(form_.mouse().cursorAt({p.x, p.y})));
    return true;
  }
  // A native control with a cursor of its own; otherwise it shows its usual one.
  NativeControl* control = controlOf(over);
  if (control == nullptr || control->cursor() == Cursor::standard) return false;
  SetCursor(cursorHandle(control->cursor()));
  return true;
}

void WinFormWindow::activated(bool active) {
  // On deactivation the focused child is remembered for the next activation.
  if (!active) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
    return;
  }
  // Keyboard focus back to the control that had it, else to the first control that takes typing.
  // Not to one hidden or disabled since: keys would change it unseen.
  HWND target = lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(window_, lastFocus_) &&
                        IsWindowVisible(lastFocus_) && IsWindowEnabled(lastFocus_)
                    ? lastFocus_
                    : nullptr;
  for (HWND child = GetWindow(window_, GW_CHILD); target == nullptr && child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    NativeControl* c = controlOf(child);
    // Progress bars take no typing and are skipped; the search follows the children's z-order.
    if (c != nullptr && c->kind() != NativeKind::progressBar && IsWindowVisible(child) &&
        IsWindowEnabled(child)) {
      target = child;
    }
  }
  // With no suitable control the form itself takes focus, so WM_KEYDOWN reaches onKeyDown.
  SetFocus(target != nullptr ? target : window_);
  form_.windowActivated();
}

LRESULT WinFormWindow::controlColour(HDC dc, HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  NativeControl* control = controlOf(child);
  // Children without a NativeControl get the default colours; for the others, the returned brush
  // paints the background.
  if (control == nullptr) return DefWindowProcW(window_, message, wParam, lParam);
  SetTextColor(dc, control->font().colour);
  SetBkColor(dc, control->colour());
  return reinterpret_cast<LRESULT>(solidBrush(control->colour()));
}

LRESULT WinFormWindow::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      // Nothing is erased, because paint covers every invalid pixel from the back buffer.
      return 1;
    case WM_WINDOWPOSCHANGED: {
      // A minimised window's rectangle is not reported, so the form keeps its last bounds.
      if (IsIconic(window_)) return 0;
      RECT r;
      GetWindowRect(window_, &r);
      // Both calls set fromWindow_, so neither echoes the bounds back to the window.
      form_.windowMoved({r.left, r.top});
      form_.windowResized({r.right - r.left, r.bottom - r.top});
      return 0;
    }
    case WM_GETMINMAXINFO: {
      // Maximised, a borderless window covers the work area, not the task bar.
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      MONITORINFO mi{};
      mi.cbSize = sizeof(mi);
      if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &mi)) {
        // Example: on a 1920x1080 monitor at 0,0 with a 40-pixel task bar at the bottom, the
        // window maximises to 0,0 at 1920x1040.
        info->ptMaxPosition = POINT{mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top};
        info->ptMaxSize = POINT{mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top};
      }
      // Lets the form take sizes below the system's default minimum tracking size.
      info->ptMinTrackSize = POINT{1, 1};
      return 0;
    }
    case WM_MOUSEMOVE:
      // A leave request ends with each WM_MOUSELEAVE; tracking_ re-arms it once per entry, not on
      // every move.
      if (!tracking_) {
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, window_, 0};
        tracking_ = TrackMouseEvent(&t) != FALSE;
      }
      form_.mouse().move({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, shiftOf(wParam));
      return 0;
    case WM_MOUSELEAVE:
      tracking_ = false;
      form_.mouse().leaveWindow();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Only the left button reports double clicks; right and middle double clicks count as plain
      // presses.
      mouseButton(MouseButton::left, true, message == WM_LBUTTONDBLCLK, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      mouseButton(MouseButton::right, true, false, wParam, lParam);
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      mouseButton(MouseButton::middle, true, false, wParam, lParam);
      return 0;
    case WM_LBUTTONUP:
      mouseButton(MouseButton::left, false, false, wParam, lParam);
      return 0;
    case WM_RBUTTONUP:
      mouseButton(MouseButton::right, false, false, wParam, lParam);
      return 0;
    case WM_MBUTTONUP:
      mouseButton(MouseButton::middle, false, false, wParam, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      // A loss counts only when the form had asked for capture and a different window now has it.
      if (captured_ && reinterpret_cast<HWND>(lParam) != window_) {
        captured_ = false;
        form_.mouse().captureLost();
      }
      return 0;
    case WM_SETCURSOR:
      if (setCursor(wParam, lParam)) return TRUE;
      break;
    case kHoverCheckMessage:
      // Cleared first, so that checkHover may schedule another check.
      hoverCheckPending_ = false;
      form_.mouse().checkHover();
      return 0;
    case WM_ACTIVATE:
      // WA_ACTIVE and WA_CLICKACTIVE both count as active.
      activated(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_CLOSE:
      // WM_CLOSE goes through Form::close instead of DefWindowProcW, so the window is not
      // destroyed and a modal form ends with a result.
      form_.close();
      return 0;
    case WM_KEYDOWN:
      if (form_.onKeyDown && form_.onKeyDown(uint16_t(wParam))) return 0;
      break;
    case WM_COMMAND:
      // Only combo-box selection changes are passed on; other commands are swallowed.
      if (HIWORD(wParam) == CBN_SELCHANGE) {
        if (NativeControl* c = controlOf(reinterpret_cast<HWND>(lParam))) c->nativeChanged();
      }
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
      return controlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message, wParam,
                           lParam);
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object and go to
  // DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<WinFormWindow*>(create->lpCreateParams);
    self->attach(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WinFormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return guardedMessage([&] { return self->onMessage(message, wParam, lParam); });
}

}  // namespace

bool isFormWindow(HWND window) {
  wchar_t name[32];
  // Only windows of the form class count, so native controls and other windows are never taken as
  // owners.
  return GetClassNameW(window, name, 32) > 0 && lstrcmpW(name, kFormClassName) == 0;
}

std::unique_ptr<FormWindow> createFormWindow(Form& form) { return std::make_unique<WinFormWindow>(form); }
