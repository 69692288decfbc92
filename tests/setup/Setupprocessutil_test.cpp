/*
 * Tests the start-up helpers of the setup programs with case tables. They cover splitting the
 * arguments off a command line, recognising the /silent and /Close options, judging a Windows
 * version as supported or refused by name, and taking the install folder from a stored uninstall
 * string. Each case is traced with SCOPED_TRACE or a streamed message, so a failure names its
 * input.
 */
#include "Setupprocessutil.h"

#include <gtest/gtest.h>

#include <string>

#include "Textformatutil.h"

namespace {

// Keeps only the low byte of each unit; used just for trace text.
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Only the one blank after the program name is dropped: a second blank stays before /silent and a
// trailing blank stays at the end. An unterminated quote gives no arguments at all.
TEST(Setupstart, ArgumentsKeepEverythingAfterTheOneBlankBehindTheName) {
  struct Case {
    const char16_t* commandLine;
    const char16_t* arguments;
  };
  const Case cases[] = {
      {u"Install.exe /silent", u"/silent"},
      {u"\"C:\\Down loads\\Install.exe\" /silent", u"/silent"},
      {u"\"C:\\Down loads\\Install.exe\"", u""},
      {u"Install.exe", u""},
      {u"Install.exe  /silent", u" /silent"},
      {u"Install.exe /silent ", u"/silent "},
      {u"\"C:\\a b\\Uninstall.exe\" /Close", u"/Close"},
      {u"\"unterminated /silent", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.commandLine));
    EXPECT_EQ(commandLineArguments(c.commandLine), c.arguments);
  }
}

// /silent matches in any case but must be the whole argument string, with no blank before or after
// and nothing following. /Close matches only when written exactly so.
TEST(Setupstart, SilentInAnyCaseAloneCloseExactlyAsWritten) {
  struct Case {
    const char16_t* arguments;
    bool silent, close;
  };
  const Case cases[] = {
      {u"/silent", true, false},     {u"/SILENT", true, false},   {u"/SiLeNt", true, false},
      {u"", false, false},           {u" /silent", false, false}, {u"/silent ", false, false},
      {u"/silent /x", false, false}, {u"-silent", false, false},  {u"/silen", false, false},
      {u"/Close", false, true},      {u"/close", false, false},   {u"/CLOSE", false, false},
      {u" /Close", false, false},    {u"/Close ", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.arguments));
    EXPECT_EQ(isSilentOption(c.arguments), c.silent);
    EXPECT_EQ(isCloseOption(c.arguments), c.close);
  }
}

TEST(Setupstart, CheckEnvironmentPassesXpTo10AndRefusesTheRestByName) {
  struct Case {
    WindowsVersionFacts facts;  // platform, major, minor, build, product type, architecture
    bool family, supported;
    const char* name;  // the Windows name for text 20012; null when supported
  };
  // In these cases, NT versions 5.1 to 10.0 on architecture 0 or 9 pass both checks. 10.1 and 11.0
  // pass the family check but are refused under a general name. Windows 2000, the platform-1
  // system and the ia64 and arm64 rows fail the family check and are named.
  const Case cases[] = {
      {{2, 10, 0, 19045, 1, 9}, true, true, nullptr},
      {{2, 10, 0, 19045, 1, 0}, true, true, nullptr},
      {{2, 10, 0, 14393, 3, 9}, true, true, nullptr},  // Server 2016
      {{2, 5, 1, 2600, 1, 0}, true, true, nullptr},    // XP
      {{2, 6, 1, 7601, 1, 9}, true, true, nullptr},
      {{2, 10, 1, 0, 1, 9}, true, false, "This Windows version"},
      {{2, 11, 0, 0, 1, 9}, true, false, "This Windows version"},
      {{2, 5, 0, 2195, 1, 0}, false, false, "Windows 2000"},
      {{2, 6, 0, 6002, 1, 6}, false, false, "Windows Vista (ia64)"},
      {{2, 10, 0, 22000, 1, 12}, false, false, "Windows 10 (arm64)"},
      {{1, 4, 10, 0, 0, 0}, false, false, "Windows 98"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.facts.major) + "." + std::to_string(c.facts.minor) + " arch " +
                 std::to_string(c.facts.architecture));
    WindowsVersion version = classifyWindowsVersion(c.facts);
    const EnvironmentVerdict verdict = classifyEnvironment(version);
    EXPECT_EQ(verdict.familyPassed, c.family);
    EXPECT_EQ(verdict.supported, c.supported);
    // A supported verdict must carry a null name rather than an empty string, hence EXPECT_EQ
    // against nullptr.
    if (c.name == nullptr) {
      EXPECT_EQ(verdict.windowsName, nullptr);
    } else {
      EXPECT_STREQ(verdict.windowsName, c.name);
    }
  }
}

TEST(Setupstart, InstallFolderOfAnEarlierUninstallString) {
  const struct {
    std::u16string_view stored, folder;
  } cases[] = {
      {u"D:\\Tools\\Uninstall.exe", u"D:\\Tools"},
      {u"C:\\Program Files (x86)\\Velmora\\Uninstall.exe", u"C:\\Program Files (x86)\\Velmora"},
      {u"C:\\程序\\速度\\Uninstall.exe", u"C:\\程序\\速度"},
      {u"\\\\server\\share\\Velmora\\Uninstall.exe", u"\\\\server\\share\\Velmora"},
      // Quoted, with or without arguments: the program's own folder, never a quotation mark in it.
      {u"\"C:\\Program Files\\Velmora\\Uninstall.exe\"", u"C:\\Program Files\\Velmora"},
      {u"\"C:\\Program Files\\Velmora\\Uninstall.exe\" /silent", u"C:\\Program Files\\Velmora"},
      {u"\"C:\\Program Files\\Velmora\\Uninstall.exe", u""},
      // Relative paths would be taken from the folder the installer was started in; a drive root is
      // no program folder.
      {u"Velmora\\Uninstall.exe", u""},
      {u"\\Velmora\\Uninstall.exe", u""},
      {u"C:Velmora\\Uninstall.exe", u""},
      {u"C:\\Uninstall.exe", u""},
      {u"\"C:\\Uninstall.exe\" /silent", u""},
      {u"Uninstall.exe", u""},
      {u"", u""},
      // Names Windows reduces to a drive's root or another folder than the one written.
      {u"C:\\x\\..\\Uninstall.exe", u""},
      {u"C:\\Tools\\.\\Uninstall.exe", u""},
      {u"C:\\\\Uninstall.exe", u""},
      {u"C:\\ \\Uninstall.exe", u""},
      {u"C:\\Tools.\\Uninstall.exe", u""},
      {u"C:\\x/..\\Uninstall.exe", u""},
      {u"C:\\Tools\\*\\Uninstall.exe", u""},
      {u"C:\\Tools\\x:y\\Uninstall.exe", u""},
      {u"C:\\Tools\\a\tb\\Uninstall.exe", u""},
      {u"\\\\server\\\\Velmora\\Uninstall.exe", u""},
      {u"\\\\server\\share\\Uninstall.exe", u""},
      {u"\\\\?\\C:\\Velmora\\Uninstall.exe", u""},
      {u"\\\\.\\C:\\Velmora\\Uninstall.exe", u""},
      {u"C:\\Velmora 1.0\\Uninstall.exe", u"C:\\Velmora 1.0"},
  };
  // The stored string is printed as UTF-8, since some cases hold Chinese folder names.
  for (const auto& c : cases) {
    EXPECT_EQ(folderOfUninstallString(c.stored), c.folder) << utf8FromUtf16(c.stored);
  }
}

}  // namespace
