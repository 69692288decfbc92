// A stand-in for another program's application window: a top-level window of class "TApplication"
// with the title given on the command line, that ends on the close request or after the given
// number of milliseconds (0: never by itself). With "refuse" it ignores the close request;
// "refuse-window" also shows a main window, which the hidden window's restore command brings to the
// front with the activation, as a running eraser's does, and whose title counts the restores
// ("eraser 1" after the first) so a test can tell how often it was raised. When
// VELMORA_STANDIN_READY names a file, that file is created once the window exists. With "linger" the
// process stays two seconds after its window is gone, as a program still closing down does.
// Usage: application-standin.exe "<title>" [milliseconds] [refuse|linger]
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

bool gRefuse = false;
HWND gMainWindow = nullptr;
int gRestores = 0;

LRESULT CALLBACK standinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      if (!gRefuse) DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_RESTORE && gMainWindow != nullptr) {
        ShowWindow(gMainWindow, SW_RESTORE);
        SetForegroundWindow(gMainWindow);
        SetWindowTextW(gMainWindow, (L"eraser " + std::to_wstring(++gRestores)).c_str());
        return 0;
      }
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_TIMER:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count < 2) return 2;
  const std::wstring title = args[1];
  const UINT lifetime = count > 2 ? UINT(_wtoi(args[2])) : 0;
  const bool withWindow = count > 3 && std::wcscmp(args[3], L"refuse-window") == 0;
  gRefuse = withWindow || (count > 3 && std::wcscmp(args[3], L"refuse") == 0);
  const bool linger = count > 3 && std::wcscmp(args[3], L"linger") == 0;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = standinProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"TApplication";
  if (RegisterClassW(&windowClass) == 0) return 3;
  HWND window = CreateWindowExW(0, L"TApplication", title.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                instance, nullptr);
  if (window == nullptr) return 4;
  if (withWindow) {
    gMainWindow = CreateWindowExW(0, L"STATIC", L"eraser", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700,
                                  nullptr, nullptr, instance, nullptr);
  }
  if (lifetime != 0) SetTimer(window, 1, lifetime, nullptr);
  wchar_t ready[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"VELMORA_STANDIN_READY", ready, MAX_PATH) > 0) {
    CloseHandle(CreateFileW(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  if (linger) Sleep(2000);
  return 0;
}
