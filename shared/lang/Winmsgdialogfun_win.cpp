/*
 * The application object supplies the title and window handle, and the UTF-16 views are copied
 * into null-terminated wide strings for MessageBoxW.
 */
#include <windows.h>

#include <string>

#include "Guiapplication.h"
#include "Winmsgdialogfun.h"
#include "Winmsgdialogfun_impl.h"

std::u16string applicationCaption() { return application().title(); }

void* msgDialogOwnerWindow() { return application().windowHandle(); }

int systemStandardMessageBox(void* owner, std::u16string_view text, std::u16string_view caption,
                             uint32_t flags) {
  const std::wstring t(text.begin(), text.end()), c(caption.begin(), caption.end());
  return MessageBoxW(static_cast<HWND>(owner), t.c_str(), c.c_str(), flags);
}
