/*
 * Converts between UTF-16 and code-page text in two passes: the first measures the result and the
 * second writes it. Flags make either pass fail rather than substitute a character, and out is
 * empty after any failure.
 */
#include <windows.h>

#include <climits>

#include "Widetextutil.h"

bool toWide(std::string_view text, std::wstring* out, uint32_t codePage) {
  out->clear();
  if (text.empty()) return true;
  // The system functions take an int length, so longer text is refused rather than truncated.
  if (text.size() > INT_MAX) return false;
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  // Zero also reports bytes that are invalid under MB_ERR_INVALID_CHARS.
  if (n <= 0) return false;
  out->resize(static_cast<size_t>(n));
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, out->data(), n) != n) {
    out->clear();
    return false;
  }
  return true;
}

bool fromWide(std::wstring_view text, std::string* out, uint32_t codePage) {
  out->clear();
  if (text.empty()) return true;
  if (text.size() > INT_MAX) return false;
  const int size = static_cast<int>(text.size());
  // UTF-8 has every character but refuses the default-character test; elsewhere a substitution
  // (best fit or "?") means the text cannot be written in that code page.
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL lost = FALSE;
  BOOL* lostFlag = utf8 ? nullptr : &lost;
  const int n = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, lostFlag);
  // If the measuring pass already set lost, a substitution would happen, so the writing pass is
  // skipped.
  if (n <= 0 || lost) return false;
  out->resize(static_cast<size_t>(n));
  if (WideCharToMultiByte(codePage, flags, text.data(), size, out->data(), n, nullptr, lostFlag) != n ||
      lost) {
    out->clear();
    return false;
  }
  return true;
}

std::wstring widen(std::string_view text, uint32_t codePage) {
  std::wstring out;
  toWide(text, &out, codePage);
  return out;
}

std::string narrow(std::wstring_view text, uint32_t codePage) {
  std::string out;
  fromWide(text, &out, codePage);
  return out;
}
