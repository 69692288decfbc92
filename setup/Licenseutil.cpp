// The installer's licence agreement: which resource holds it for a language, and its text.
#include "Licenseutil.h"

#include <cstring>
#include <new>
#include <span>

#include "Winmsglistutil.h"

namespace {

struct LicenseEntry {
  char code[4];
  uint16_t id;
};

// The languages an agreement may be carried for; the installer ships ENG, CHT and CHS, and every
// other id falls back to English when its resource is missing.
constexpr LicenseEntry kLicenses[] = {
    {"ENG", 21100}, {"CHT", 21101}, {"CHS", 21102}, {"JPN", 21103}, {"KOR", 21104}, {"FRA", 21105},
    {"DEU", 21106}, {"ESN", 21107}, {"ITA", 21108}, {"PTG", 21109}, {"TRK", 21110}, {"PLK", 21111},
    {"THA", 21112}, {"RUS", 21113}, {"NLD", 21114}, {"ARA", 21115}, {"DAN", 21116}, {"LVI", 21117},
    {"ETI", 21118}, {"HUN", 21119}, {"CSY", 21120}, {"LTH", 21121}, {"HRV", 21122}, {"SRB", 21123},
    {"SLV", 21124}, {"ROM", 21125}, {"SKY", 21126}, {"BGR", 21127}, {"UKR", 21128}, {"ELL", 21129},
    {"SVE", 21130},
};

LicenseText copyResource(std::span<const uint8_t> bytes) {
  LicenseText license;
  // size + 2 bytes, rounded up to whole units; the 0 unit lands at byte (size & ~1).
  const size_t units = bytes.size() / 2 + 1;
  license.units.reset(new (std::nothrow) char16_t[units]);
  if (license.units == nullptr) return license;
  std::memcpy(license.units.get(), bytes.data(), bytes.size());
  license.units[units - 1] = 0;
  license.size = bytes.size();
  return license;
}

}  // namespace

uint16_t licenseResourceId(const char* code) {
  if (code == nullptr) return kEnglishLicenseId;
  for (const LicenseEntry& entry : kLicenses) {
    if (std::strncmp(code, entry.code, 3) == 0) return entry.id;
  }
  return kEnglishLicenseId;
}

const char16_t* LicenseText::text() const {
  if (units == nullptr) return nullptr;
  return units[0] == 0xFEFF ? units.get() + 1 : units.get();
}

LicenseText loadLicenseText(const LanguageResourceSource& source) {
  std::span<const uint8_t> bytes = source(licenseResourceId(currentLanguageCode()));
  if (bytes.empty()) bytes = source(kEnglishLicenseId);
  if (bytes.empty()) return {};
  return copyResource(bytes);
}

LicenseText loadLicenseText() { return loadLicenseText(programLanguageResources()); }
