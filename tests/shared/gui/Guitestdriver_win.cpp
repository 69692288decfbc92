#include <windows.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "Guiapplication.h"
#include "Guitestdriver.h"
#include "Pngtestwriter.h"

namespace {

HWND windowOf(Form& form) { return static_cast<HWND>(form.handle()); }

LPARAM pointParam(Point p) { return MAKELPARAM(uint16_t(int16_t(p.x)), uint16_t(int16_t(p.y))); }

void putPointer(Form& form, Point at) {
  POINT p{at.x, at.y};
  ClientToScreen(windowOf(form), &p);
  SetCursorPos(p.x, p.y);
}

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

bool pumpUntil(const std::function<bool()>& condition, int timeoutMilliseconds) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > DWORD(timeoutMilliseconds)) return false;
    pumpMessages(5);
  }
  return true;
}

void mouseMove(Form& form, Point at, ShiftState held) {
  putPointer(form, at);
  SendMessageW(windowOf(form), WM_MOUSEMOVE, keysFor(held), pointParam(at));
}

void mouseDown(Form& form, Point at, MouseButton button) {
  const ButtonMessages m = messagesOf(button);
  mouseMove(form, at);
  SendMessageW(windowOf(form), m.down, m.key, pointParam(at));
}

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

void mouseAway() {
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  pumpMessages(20);
}

void typeText(NativeControl& control, std::u16string_view text) {
  HWND window = static_cast<HWND>(control.handle());
  for (char16_t c : text) SendMessageW(window, WM_CHAR, WPARAM(c), 1);
}

void chooseItem(ComboBox& combo, int index) {
  HWND window = static_cast<HWND>(combo.handle());
  SendMessageW(window, CB_SETCURSEL, WPARAM(index), 0);
  SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(window));
}

DecodedImage captureWindow(void* window) {
  HWND w = static_cast<HWND>(window);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT client;
  GetClientRect(w, &client);
  DecodedImage image;
  if (client.right <= 0 || client.bottom <= 0) return image;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(w);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
  GdiFlush();
  image.width = uint32_t(client.right);
  image.height = uint32_t(client.bottom);
  image.rgba.resize(size_t(image.width) * image.height * 4);
  const uint8_t* p = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
    image.rgba[i * 4] = p[i * 4 + 2];
    image.rgba[i * 4 + 1] = p[i * 4 + 1];
    image.rgba[i * 4 + 2] = p[i * 4];
    image.rgba[i * 4 + 3] = 255;
  }
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  ReleaseDC(w, screen);
  return image;
}

Colour pixelAt(const DecodedImage& image, int x, int y) {
  if (x < 0 || y < 0 || uint32_t(x) >= image.width || uint32_t(y) >= image.height) return 0;
  const uint8_t* p = &image.rgba[(size_t(y) * image.width + size_t(x)) * 4];
  return rgb(p[0], p[1], p[2]);
}

bool savePng(const DecodedImage& image, const std::string& path) {
  PngPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.colourType = 2;
  picture.bitDepth = 8;
  for (size_t i = 0; i < image.rgba.size(); ++i) {
    if (i % 4 != 3) picture.samples.push_back(image.rgba[i]);
  }
  const std::vector<uint8_t> file = pngFile(picture);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && written;
}

namespace {

std::string screenshotPath(const std::string& name) {
  // The build tree as Wine sees it: the Unix root is drive Z.
  const std::string folder = std::string("Z:") + VELMORA_SCREENSHOT_DIR;
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "/" + name + ".png";
}

uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

int lowestBit(uint32_t mask) {
  int n = 0;
  while (mask != 0 && !(mask & 1)) mask >>= 1, ++n;
  return n;
}

// An xwd file of a true-colour screen, 24 or 32 bits per pixel.
DecodedImage decodeXwd(const std::vector<uint8_t>& b) {
  DecodedImage image;
  if (b.size() < 100) return image;
  const uint32_t headerSize = bigEndian(b, 0), format = bigEndian(b, 8), width = bigEndian(b, 16),
                 height = bigEndian(b, 20), byteOrder = bigEndian(b, 28), bitsPerPixel = bigEndian(b, 44),
                 bytesPerLine = bigEndian(b, 48), red = bigEndian(b, 56), green = bigEndian(b, 60),
                 blue = bigEndian(b, 64), colours = bigEndian(b, 76);
  const size_t data = size_t(headerSize) + size_t(colours) * 12;
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) ||
      data + size_t(bytesPerLine) * height > b.size() || size_t(width) * bitsPerPixel / 8 > bytesPerLine) {
    return image;
  }
  image.width = width;
  image.height = height;
  image.rgba.resize(size_t(width) * height * 4);
  const size_t step = bitsPerPixel / 8;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = &b[data + size_t(y) * bytesPerLine + x * step];
      uint32_t v = 0;
      for (size_t i = 0; i < step; ++i) v |= uint32_t(p[i]) << (byteOrder == 0 ? 8 * i : 8 * (step - 1 - i));
      uint8_t* out = &image.rgba[(size_t(y) * width + x) * 4];
      out[0] = uint8_t((v & red) >> lowestBit(red));
      out[1] = uint8_t((v & green) >> lowestBit(green));
      out[2] = uint8_t((v & blue) >> lowestBit(blue));
      out[3] = 255;
    }
  }
  return image;
}

}  // namespace

std::string saveScreenshot(Form& form, const std::string& name) {
  const std::string path = screenshotPath(name);
  return savePng(captureWindow(form.handle()), path) ? path : std::string();
}

DecodedImage captureScreen() {
  // What is drawn but not yet on the X server gets there first.
  pumpMessages(50);
  GdiFlush();
  char unixFile[64];
  std::snprintf(unixFile, sizeof(unixFile), "/tmp/velmora-screen-%lu.xwd", GetCurrentProcessId());
  const std::string windowsFile = std::string("Z:") + unixFile;
  DeleteFileA(windowsFile.c_str());
  std::string command = std::string("Z:\\usr\\bin\\xwd -root -silent -out ") + unixFile;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  DecodedImage image;
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return image;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The handle of a Unix program does not tell when it ends: the file is read until it is whole,
  // while this thread goes on answering messages.
  pumpUntil(
      [&] {
        FILE* f = std::fopen(windowsFile.c_str(), "rb");
        if (f == nullptr) return false;
        std::vector<uint8_t> bytes;
        uint8_t chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;)
          bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
        image = decodeXwd(bytes);
        return image.width > 0;
      },
      10000);
  DeleteFileA(windowsFile.c_str());
  return image;
}

std::string saveScreenScreenshot(const std::string& name, DecodedImage* screen) {
  DecodedImage taken = captureScreen();
  const std::string path = screenshotPath(name);
  const bool saved = taken.width > 0 && savePng(taken, path);
  if (screen != nullptr) *screen = std::move(taken);
  return saved ? path : std::string();
}
