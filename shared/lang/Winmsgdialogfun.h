// What the message dialog takes from the system: the application title for its caption, and the
// standard message box it falls back to when it was never built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Flags and answers of the standard message box, as the system numbers them.
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbYesNo = 0x4;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbDefButton2 = 0x100;
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// The application's title ("Nuvant Velmora Setup", ...); empty where there is none.
std::u16string applicationCaption();

// Shows the standard message box with the application title as caption, over the application
// window, and returns the button chosen (0 when none could be shown).
int standardMessageBox(std::u16string_view text, uint32_t flags);

// Tests put a function in place of the system's box (it blocks until a person answers); nullptr puts
// the system's back.
using StandardMessageBoxCall = int (*)(void* owner, std::u16string_view text, std::u16string_view caption,
                                       uint32_t flags);
void setStandardMessageBoxCall(StandardMessageBoxCall call);
