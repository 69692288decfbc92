// The system's side of the message dialog's fallback (Windows, or a stand-in elsewhere).
#pragma once

#include <cstdint>
#include <string_view>

void* msgDialogOwnerWindow();
int systemStandardMessageBox(void* owner, std::u16string_view text, std::u16string_view caption,
                             uint32_t flags);
