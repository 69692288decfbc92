// The agreements as the installer carries them, read from this test program's own resources.
#include <gtest/gtest.h>

#include <string>

#include "Licenseutil.h"
#include "Winmsglistutil.h"

namespace {

// Each carried agreement is read from the program's own resources and must start with the mark
// 0xFEFF as its first unit, open with its heading and a blank line, and end with CR LF. DEU is
// expected to open with the English heading.
TEST(LicenseResources, EachCarriedAgreementIsUtf16WithMarkAndCrLf) {
  struct Case {
    const char* code;
    std::u16string start;
  };
  const Case cases[] = {
      {"ENG", u"VELMORA END-USER LICENCE AGREEMENT\r\n\r\n"},
      {"CHT", u"VELMORA 最終使用者授權合約\r\n\r\n"},
      {"CHS", u"VELMORA 最终用户许可协议\r\n\r\n"},
      {"DEU", u"VELMORA END-USER LICENCE AGREEMENT\r\n\r\n"},
  };
  ASSERT_TRUE(createLanguageTables());
  for (const Case& c : cases) {
    ASSERT_TRUE(selectLanguageByCode(c.code)) << c.code;
    LicenseText license = loadLicenseText();
    ASSERT_FALSE(license.empty()) << c.code;
    EXPECT_EQ(license.units[0], 0xFEFF) << c.code;
    const std::u16string text = license.text();
    EXPECT_EQ(text.substr(0, c.start.size()), c.start) << c.code;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\n') {
        // The i > 0 test makes a line feed at the very first unit fail instead of looking before
        // the string.
        EXPECT_TRUE(i > 0 && text[i - 1] == u'\r') << c.code << " at " << i;
      }
    }
    EXPECT_EQ(text.substr(text.size() - 2), u"\r\n") << c.code;
  }
  destroyLanguageTables();
}

}  // namespace
