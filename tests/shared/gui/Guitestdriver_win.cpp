/*
 * Drives window tests on Windows. It runs a message pump with a short wait. It sends mouse
 * messages straight to a form's window after moving the system pointer to the same spot, and sends
 * characters and combo choices to native controls. It reads a window or a screen rectangle through
 * a 32-bit top-down DIB section. screenMismatch forces a repaint, captures the window, pumps for
 * 50 ms, then reads the same rectangle from the desktop DC and compares the two with a tolerance
 * of 8 per channel. Screenshots drop alpha and are written as RGB PNG files into the build's
 * screenshot folder.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "Guiapplication.h"
#include "Guitestdriver.h"
#include "Pngtestwriter.h"

namespace {

HWND windowOf(Form& form) { return static_cast<HWND>(form.handle()); }

// Each coordinate goes through int16_t so that a negative client coordinate keeps its bit pattern
// in its 16-bit half; for example x = -3 becomes 0xFFFD in the low word.
LPARAM pointParam(Point p) { return MAKELPARAM(uint16_t(int16_t(p.x)), uint16_t(int16_t(p.y))); }

// SetCursorPos takes screen coordinates. A client point (10, 10) on a form whose client origin is
// at screen (50, 80) puts the pointer at (60, 90).
void putPointer(Form& form, Point at) {
  POINT p{at.x, at.y};
  ClientToScreen(windowOf(form), &p);
  SetCursorPos(p.x, p.y);
}

// Only these five flags reach the message's wParam; any other flag set in held is not passed on.
WPARAM keysFor(ShiftState held) {
  WPARAM keys = 0;
  if (held & shiftLeft) keys |= MK_LBUTTON;
  if (held & shiftRight) keys |= MK_RBUTTON;
  if (held & shiftMiddle) keys |= MK_MBUTTON;
  if (held & shiftShift) keys |= MK_SHIFT;
  if (held & shiftCtrl) keys |= MK_CONTROL;
  return keys;
}

struct ButtonMessages {
  UINT down, up, dbl;
  WPARAM key;
};

// Any button other than right or middle gets the left button's messages.
ButtonMessages messagesOf(MouseButton b) {
  switch (b) {
    case MouseButton::right:
      return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON};
    case MouseButton::middle:
      return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON};
    default:
      return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON};
  }
}

}  // namespace

// The do-while drains the queue at least once, so 0 ms means a single pass. With a positive time,
// each pass waits up to 5 ms for new input instead of spinning. Unsigned tick subtraction stays
// correct when GetTickCount wraps.
void pumpMessages(int milliseconds) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (milliseconds > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  } while (GetTickCount() - start < DWORD(milliseconds));
}

// The condition is tested before any pumping, so one that already holds returns true at once. Each
// later pass pumps about 5 ms, and the timeout is only checked after the condition has failed.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > DWORD(timeoutMilliseconds)) return false;
    pumpMessages(5);
  }
  return true;
}

// The pointer moves first, so the system's cursor position already matches when the form handles
// the message. SendMessageW is synchronous, so the form has handled it when this returns.
void mouseMove(Form& form, Point at, ShiftState held) {
  putPointer(form, at);
  SendMessageW(windowOf(form), WM_MOUSEMOVE, keysFor(held), pointParam(at));
}

// The move preceding the press carries no held keys; the press carries only this button's MK_ bit.
void mouseDown(Form& form, Point at, MouseButton button) {
  const ButtonMessages m = messagesOf(button);
  mouseMove(form, at);
  SendMessageW(windowOf(form), m.down, m.key, pointParam(at));
}

// wParam is 0 because the button is no longer held. The pointer is moved, but no WM_MOUSEMOVE is
// sent.
void mouseUp(Form& form, Point at, MouseButton button) {
  const ButtonMessages m = messagesOf(button);
  putPointer(form, at);
  SendMessageW(windowOf(form), m.up, 0, pointParam(at));
}

void click(Form& form, Point at) {
  mouseDown(form, at);
  mouseUp(form, at);
}

void doubleClick(Form& form, Point at) {
  // As the system reports it: down, up, double-click press, up.
  click(form, at);
  SendMessageW(windowOf(form), WM_LBUTTONDBLCLK, MK_LBUTTON, pointParam(at));
  mouseUp(form, at);
}

// For example, on a 1024×768 screen the pointer goes to (1023, 767). The 20 ms pump lets the
// windows handle what that move causes before the test goes on.
void mouseAway() {
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  pumpMessages(20);
}

void typeText(NativeControl& control, std::u16string_view text) {
  HWND window = static_cast<HWND>(control.handle());
  // Each UTF-16 unit goes as its own WM_CHAR with a repeat count of 1, sent straight to the
  // control without key-down messages. A character outside the BMP therefore arrives as two
  // surrogate units.
  for (char16_t c : text) SendMessageW(window, WM_CHAR, WPARAM(c), 1);
}

void chooseItem(ComboBox& combo, int index) {
  HWND window = static_cast<HWND>(combo.handle());
  SendMessageW(window, CB_SETCURSEL, WPARAM(index), 0);
  // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
  // sent to the parent by hand, with the control's id and handle.
  SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(window));
}

namespace {

// What the device context shows in the rectangle, as RGBA.
DecodedImage imageOf(HDC source, const RECT& r) {
  DecodedImage image;
  const int width = r.right - r.left, height = r.bottom - r.top;
  // An empty or inverted rectangle gives a 0×0 image, which screenMismatch reports as having
  // nothing to compare.
  if (width <= 0 || height <= 0) return image;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so its row 0 is the top row, as in the RGBA image.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(source);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, r.left, r.top, SRCCOPY);
  // GDI may batch the blit, so it is flushed before the section's bits are read directly.
  GdiFlush();
  image.width = uint32_t(width);
  image.height = uint32_t(height);
  image.rgba.resize(size_t(width) * size_t(height) * 4);
  const uint8_t* p = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
    // A 32-bit BI_RGB pixel is stored as blue, green, red, unused. Bytes 0 and 2 swap places, and
    // alpha is set to opaque.
    image.rgba[i * 4] = p[i * 4 + 2];
    image.rgba[i * 4 + 1] = p[i * 4 + 1];
    image.rgba[i * 4 + 2] = p[i * 4];
    image.rgba[i * 4 + 3] = 255;
  }
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return image;
}

std::string screenshotPath(const std::string& name) {
  // The build tree as Wine sees it: the Unix root is drive Z.
  const std::string folder = std::string("Z:") + VELMORA_SCREENSHOT_DIR;
  // The result is ignored, so an existing folder is fine. Only the last folder level is created
  // here.
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "/" + name + ".png";
}

}  // namespace

DecodedImage captureWindow(void* window) {
  HWND w = static_cast<HWND>(window);
  // RDW_UPDATENOW with RDW_ALLCHILDREN paints the window and its children before returning, so the
  // capture reads a fresh paint.
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT client;
  GetClientRect(w, &client);
  HDC dc = GetDC(w);
  DecodedImage image = imageOf(dc, client);
  ReleaseDC(w, dc);
  return image;
}

DecodedImage captureScreen(const Rect& area) {
  // The desktop's DC reads the display itself (under Wine the X root window with its children),
  // so it shows what is on the screen, other programs' windows included.
  HDC screen = GetDC(nullptr);
  DecodedImage image = imageOf(screen, RECT{area.left, area.top, area.right(), area.bottom()});
  ReleaseDC(nullptr, screen);
  return image;
}

std::string screenMismatch(void* window) {
  HWND w = static_cast<HWND>(window);
  // A blinking caret would differ between the two pictures.
  HideCaret(nullptr);
  const DecodedImage own = captureWindow(w);
  // Pending messages run for 50 ms between the two captures, so the display can show the paint
  // just forced before the screen is read.
  pumpMessages(50);
  RECT client;
  GetClientRect(w, &client);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  // The client rectangle starts at 0,0, so its right and bottom are the width and height of the
  // screen area taken at the client origin.
  const DecodedImage shown = captureScreen({origin.x, origin.y, client.right, client.bottom});
  ShowCaret(nullptr);
  // The result is never empty here, so a capture of differing size counts as a mismatch, not a
  // match.
  if (own.width == 0 || own.width != shown.width || own.height != shown.height)
    return "no picture to compare";
  int differing = 0;
  Point first{};
  for (int y = 0; y < int(own.height); ++y) {
    for (int x = 0; x < int(own.width); ++x) {
      const Colour a = pixelAt(own, x, y), b = pixelAt(shown, x, y);
      // Each channel may differ by up to 8. For example, (100,100,100) against (107,92,100) is
      // alike, but against (100,100,109) it is not.
      const bool alike = std::abs(redOf(a) - redOf(b)) <= 8 && std::abs(greenOf(a) - greenOf(b)) <= 8 &&
                         std::abs(blueOf(a) - blueOf(b)) <= 8;
      // The post-increment is 0 only for the first differing pixel, so first keeps the earliest
      // one in row order.
      if (!alike && differing++ == 0) first = {x, y};
    }
  }
  if (differing == 0) return {};
  const Colour a = pixelAt(own, first.x, first.y), b = pixelAt(shown, first.x, first.y);
  // snprintf cuts the text at 159 characters if the counts are very long.
  char text[160];
  std::snprintf(text, sizeof(text),
                "%d of %u pixels differ, first at %d,%d: painted #%02X%02X%02X, on the screen #%02X%02X%02X",
                differing, own.width * own.height, first.x, first.y, redOf(a), greenOf(a), blueOf(a),
                redOf(b), greenOf(b), blueOf(b));
  return text;
}

Colour pixelAt(const DecodedImage& image, int x, int y) {
  // A point outside the image gives 0, and alpha is not read.
  if (x < 0 || y < 0 || uint32_t(x) >= image.width || uint32_t(y) >= image.height) return 0;
  const uint8_t* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
  return rgb(p[0], p[1], p[2]);
}

bool savePng(const DecodedImage& image, const std::string& path) {
  PngPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  // PNG colour type 2 with 8-bit depth is RGB, so every fourth byte, the alpha, is skipped.
  picture.colourType = 2;
  picture.bitDepth = 8;
  for (size_t i = 0; i < image.rgba.size(); ++i) {
    if (i % 4 != 3) picture.samples.push_back(image.rgba[i]);
  }
  const std::vector<uint8_t> file = pngFile(picture);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // The file closes even after a short write. A failing close, which can lose buffered data, also
  // gives false.
  return std::fclose(f) == 0 && written;
}

std::string saveScreenshot(Form& form, const std::string& name) {
  const std::string path = screenshotPath(name);
  return savePng(captureWindow(form.handle()), path) ? path : std::string();
}

std::string saveScreenScreenshot(const std::string& name) {
  const std::string path = screenshotPath(name);
  const Rect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return savePng(captureScreen(screen), path) ? path : std::string();
}
