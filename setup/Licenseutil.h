// The installer's licence agreement: which resource holds it for a language, and its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Msglangcreateutil.h"

constexpr uint16_t kEnglishLicenseId = 21100;

// The "BINRES" id of the agreement for a language code (its first three characters, case matters);
// 21100, the English one, for no code or a code without an agreement of its own.
uint16_t licenseResourceId(const char* code);

// A copy of an agreement resource, UTF-16LE from its byte-order mark on, with a terminating 0 unit
// at the largest even offset not above the resource's size (an odd last byte is dropped).
struct LicenseText {
  std::unique_ptr<char16_t[]> units;
  size_t size = 0;  // bytes of the resource

  bool empty() const { return units == nullptr; }
  // The text after the byte-order mark, for the memo; nullptr when there is none.
  const char16_t* text() const;
};

// The agreement of the current language (else the default one), else the English one; empty when
// neither resource exists.
LicenseText loadLicenseText(const LanguageResourceSource& source);
LicenseText loadLicenseText();
