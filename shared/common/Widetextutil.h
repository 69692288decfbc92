// UTF-16 text and the single-byte code pages: conversions that say when a character is lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The system's single-byte (ANSI) code page and UTF-8, as the conversions take them.
constexpr uint32_t kSystemCodePage = 0;  // CP_ACP
constexpr uint32_t kUtf8CodePage = 65001;

// The text in UTF-16; false (out empty) for bytes that are not valid in the code page.
bool toWide(std::string_view text, std::wstring* out, uint32_t codePage = kSystemCodePage);
// The text in the code page; false (out empty) when a character has no exact form there: a path must
// never silently become "?".
bool fromWide(std::wstring_view text, std::string* out, uint32_t codePage = kSystemCodePage);

// Shorthands that give the empty text on failure.
std::wstring widen(std::string_view text, uint32_t codePage = kSystemCodePage);
std::string narrow(std::wstring_view text, uint32_t codePage = kSystemCodePage);
