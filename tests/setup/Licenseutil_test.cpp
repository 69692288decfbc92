/*
 * Tests the agreement lookup: licenseResourceId turns a language code into a resource id, and
 * loadLicenseText reads the agreement through a given resource source, going from the current
 * language to English and then to nothing. The fixture serves UTF-16 resources from a map and
 * records every id asked for. That lets the tests check the order of lookups, and what a missing,
 * odd-sized or unmarked resource gives.
 */
#include "Licenseutil.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Winmsglistutil.h"

namespace {

TEST(LicenseResourceId, EveryCodeHasItsIdAndAnythingElseIsEnglish) {
  const char* codes[] = {"ENG", "CHT", "CHS", "JPN", "KOR", "FRA", "DEU", "ESN", "ITA", "PTG", "TRK",
                         "PLK", "THA", "RUS", "NLD", "ARA", "DAN", "LVI", "ETI", "HUN", "CSY", "LTH",
                         "HRV", "SRB", "SLV", "ROM", "SKY", "BGR", "UKR", "ELL", "SVE"};
  // The ids run on from 21100 in the order of the list, so ENG is 21100 and DEU, seventh, is
  // 21106.
  uint16_t id = 21100;
  for (const char* code : codes) EXPECT_EQ(licenseResourceId(code), id++) << code;

  struct Case {
    const char* code;
    uint16_t id;
  };
  const Case others[] = {
      {nullptr, 21100}, {"", 21100},     {"XYZ", 21100}, {"deu", 21100},  // exact, case matters
      {"DE", 21100},    {"DEUX", 21106},                                  // three characters only
  };
  for (const Case& c : others) EXPECT_EQ(licenseResourceId(c.code), c.id) << (c.code ? c.code : "null");
}

// Little-endian UTF-16, low byte first, with FF FE in front unless mark is false; u"A" gives FF FE
// 41 00.
std::vector<uint8_t> utf16(std::u16string_view text, bool mark = true) {
  std::vector<uint8_t> bytes;
  if (mark) bytes = {0xFF, 0xFE};
  for (char16_t u : text) {
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  return bytes;
}

class LicenseTextTest : public ::testing::Test {
 protected:
  void TearDown() override { destroyLanguageTables(); }
  void createTables(const char* systemCode) { ASSERT_TRUE(createLanguageTables(source(), systemCode)); }
  LanguageResourceSource source() {
    // Every call records its id, found or not, and a missing id gives an empty span.
    return [this](uint32_t id) {
      asked.push_back(id);
      auto it = resources.find(id);
      return it != resources.end() ? std::span<const uint8_t>(it->second) : std::span<const uint8_t>();
    };
  }
  // Three language tables, and agreements only at 21100 and 21101.
  std::map<uint32_t, std::vector<uint8_t>> resources = {
      {21000, utf16(u"20001\tEnglish\r\n")}, {21001, utf16(u"20001\t繁體中文\r\n")},
      {21006, utf16(u"20001\tDeutsch\r\n")}, {21100, utf16(u"Licence\r\nNo warranty.\r\n")},
      {21101, utf16(u"授權合約\r\n")},
  };
  std::vector<uint32_t> asked;
};

TEST_F(LicenseTextTest, CurrentLanguageElseEnglishElseNothing) {
  createTables("CHT");
  LicenseText cht = loadLicenseText(source());
  ASSERT_FALSE(cht.empty());
  EXPECT_EQ(std::u16string(cht.text()), u"授權合約\r\n");
  EXPECT_EQ(cht.units[0], 0xFEFF);  // the mark stays at the start of the copy

  // German has no agreement of its own: its id is asked first, then English.
  ASSERT_TRUE(selectLanguageByCode("DEU"));
  asked.clear();
  EXPECT_EQ(std::u16string(loadLicenseText(source()).text()), u"Licence\r\nNo warranty.\r\n");
  EXPECT_EQ(asked, (std::vector<uint32_t>{21106, 21100}));

  // With English gone as well, German's lookup finds neither 21106 nor 21100, so the result is
  // empty.
  resources.erase(21100);
  EXPECT_TRUE(loadLicenseText(source()).empty());
}

TEST_F(LicenseTextTest, WithoutTablesTheEnglishAgreement) {
  destroyLanguageTables();
  asked.clear();
  EXPECT_FALSE(loadLicenseText(source()).empty());
  EXPECT_EQ(asked, (std::vector<uint32_t>{21100}));
}

TEST_F(LicenseTextTest, TerminatedAtTheLastEvenOffset) {
  createTables("ENG");
  struct Case {
    std::vector<uint8_t> bytes;
    std::u16string text;
  };
  std::vector<uint8_t> odd = utf16(u"AB");
  odd.push_back(0x43);  // a stray last byte is cut off by the terminator
  std::vector<uint8_t> one = {0x41};
  const Case cases[] = {
      {utf16(u"AB"), u"AB"},
      {odd, u"AB"},
      {one, u""},
      {utf16(u"AB", false), u"AB"},  // without a mark the text starts at once
  };
  for (const Case& c : cases) {
    resources[21100] = c.bytes;
    LicenseText license = loadLicenseText(source());
    ASSERT_FALSE(license.empty());
    EXPECT_EQ(license.size, c.bytes.size());
    // size stays the byte count, and the terminator goes at unit size/2. The seven bytes of odd
    // put it at unit 3, after the mark, A and B, over the half unit 0x43. The single byte 0x41
    // puts it at unit 0, so that text is empty.
    EXPECT_EQ(license.units[c.bytes.size() / 2], 0);
    EXPECT_EQ(std::u16string(license.text()), c.text);
  }
}

}  // namespace
