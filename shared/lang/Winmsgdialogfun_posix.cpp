#include <cstdio>
#include <string>

#include "Textformatutil.h"
#include "Winmsgdialogfun.h"
#include "Winmsgdialogfun_impl.h"

// No application window and no one to answer here: the text goes to the error output.
std::u16string applicationCaption() { return {}; }

void* msgDialogOwnerWindow() { return nullptr; }

int systemStandardMessageBox(void*, std::u16string_view text, std::u16string_view, uint32_t) {
  std::fprintf(stderr, "message: %s\n", utf8FromUtf16(text).c_str());
  return 0;
}
