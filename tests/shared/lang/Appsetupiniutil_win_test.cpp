/*
 * Checks the settings helpers against the real common application data folder and temp files. They
 * find the folder, program folder and ini path, save and read the language code, and write a key
 * only when its value changes, keeping the rest of the file as it is. Reads fall back to a
 * default, and planted or read-only files are handled. The tests that use settingsFilePath share
 * one real file: the round-trip test expects it absent at its start, and later tests leave it
 * written. Small Win32 helpers read whole files, write them, age their write time and test for
 * folders.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "Appsetupiniutil.h"

namespace {

// A missing file gives the marker "<missing>", so a test can tell it from an empty file. Reading
// goes in 4 KB pieces until ReadFile returns no bytes.
std::string fileText(const std::string& path) {
  std::string text;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(f);
  return text;
}

// CREATE_ALWAYS replaces any old content. The ASSERT returns only from this helper, so the calling
// test goes on.
void putFile(const std::string& path, const std::string& text) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(f, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(f);
}

FILETIME lastWrite(const std::string& path) {
  // The data is zero-initialised, so a path that cannot be read gives a zero time.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// Puts the file's modification time far back, so that any rewrite shows.
void ageFile(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  SYSTEMTIME st{2001, 2, 0, 3, 4, 5, 6, 0};
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  SetFileTime(f, nullptr, nullptr, &ft);
  CloseHandle(f);
}

bool sameTime(FILETIME a, FILETIME b) { return CompareFileTime(&a, &b) == 0; }

bool isFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string tempFile(const char* name) {
  char dir[MAX_PATH];
  // GetTempPathA's result ends with a backslash, so the name is appended directly. Any leftover
  // file is deleted so the test starts without one.
  GetTempPathA(MAX_PATH, dir);
  std::string path = std::string(dir) + name;
  DeleteFileA(path.c_str());
  return path;
}

TEST(SettingsFile, PathsUnderTheAllUsersApplicationDataFolder) {
  std::string common = commonAppDataFolder();
  ASSERT_FALSE(common.empty());
  EXPECT_TRUE(isFolder(common));
  // The program's folder is one named level under the common folder, and each later path adds one
  // more level.
  EXPECT_EQ(makerFolder(), common + "\\NUVANT");
  EXPECT_EQ(applicationDataFolder("Velmora"), common + "\\NUVANT\\Velmora");
  EXPECT_EQ(settingsFilePath("Velmora"), common + "\\NUVANT\\Velmora\\Velmora.ini");
}

TEST(SettingsFile, LanguageRoundTripInThePreparedFolder) {
  std::string file = settingsFilePath("Velmora");
  EXPECT_EQ(readLanguageSetting(), "");  // no file yet
  // A result of 0 means the folders are ready. Calling a second time shows that folders already
  // there count as ready too.
  EXPECT_EQ(prepareFolders("Velmora"), 0u);
  EXPECT_TRUE(isFolder(applicationDataFolder("Velmora")));
  EXPECT_EQ(prepareFolders("Velmora"), 0u);  // again: the folders are there

  // An empty code is refused before any file is made.
  EXPECT_FALSE(saveLanguageCode(""));
  EXPECT_EQ(fileText(file), "<missing>");
  ASSERT_TRUE(saveLanguageCode("DEU"));
  EXPECT_EQ(fileText(file), "[Display]\r\nLang=DEU\r\n");
  EXPECT_EQ(readLanguageSetting(), "DEU");
  ASSERT_TRUE(saveLanguageCode("CHT"));
  EXPECT_EQ(readLanguageSetting(), "CHT");
  EXPECT_EQ(fileText(file), "[Display]\r\nLang=CHT\r\n");
}

TEST(SettingsFile, WritingTheStoredValueLeavesTheFileAlone) {
  std::string file = tempFile("velmora-settings-test.ini");
  const std::string original = "; kept\r\n[Display]\r\nLang = ENG\r\n[Other]\r\nA=1\r\n";
  putFile(file, original);
  ageFile(file);
  FILETIME before = lastWrite(file);

  // The section and key are given in other cases than in the file and still match the same value,
  // so nothing is written and the aged time stays.
  EXPECT_TRUE(writeIniText(file.c_str(), "display", "LANG", "ENG"));
  EXPECT_TRUE(sameTime(lastWrite(file), before));
  EXPECT_EQ(fileText(file), original);
  // An absent key asked to hold an empty value is also left unwritten.
  EXPECT_TRUE(writeIniText(file.c_str(), "Display", "Missing", ""));  // absent equals empty
  EXPECT_TRUE(sameTime(lastWrite(file), before));
  // A value holding a line break is refused, and the file keeps its bytes.
  EXPECT_FALSE(writeIniText(file.c_str(), "Display", "Lang", "a\r\nb"));
  EXPECT_EQ(fileText(file), original);

  EXPECT_TRUE(writeIniText(file.c_str(), "Display", "Lang", "DEU"));
  EXPECT_FALSE(sameTime(lastWrite(file), before));
  // Only the value changes. The comment, the spaces around "=" and the other section stay as they
  // were.
  EXPECT_EQ(fileText(file), "; kept\r\n[Display]\r\nLang = DEU\r\n[Other]\r\nA=1\r\n");
  DeleteFileA(file.c_str());
}

TEST(SettingsFile, ReadGivesTheDefaultWhenAnythingIsMissing) {
  std::string file = tempFile("velmora-settings-read.ini");
  EXPECT_EQ(readIniText(file.c_str(), "Display", "Lang", "dflt"), "dflt");  // no file
  putFile(file, "[Display]\r\nLang=CHS\r\n");
  EXPECT_EQ(readIniText(file.c_str(), "Display", "Lang", "dflt"), "CHS");
  // An empty key name also gives the default.
  EXPECT_EQ(readIniText(file.c_str(), "Display", "", "dflt"), "dflt");
  EXPECT_EQ(readIniText(file.c_str(), "Display", "Font", "dflt"), "dflt");
  EXPECT_EQ(readIniText(file.c_str(), "Other", "Lang", "dflt"), "dflt");
  // A path that passes through a file as if it were a folder gives the default, not an error.
  EXPECT_EQ(readIniText((file + "\\nothing.ini").c_str(), "Display", "Lang", "dflt"), "dflt");
  DeleteFileA(file.c_str());
}

// Set up by check-planted-appdata.sh: a NUVANT folder someone else made, or a link in place of
// NUVANT or NUVANT\Velmora, with a settings file naming "DEU" behind it. The program neither reads
// that file nor writes anything there.
TEST(SettingsFile, PlantedFoldersAreLeftAlone) {
  if (std::getenv("VELMORA_PLANTED_APPDATA") == nullptr) GTEST_SKIP() << "needs a prepared prefix";
  EXPECT_EQ(readLanguageSetting(), "");
  // A non-zero result means the planted folders were not taken over. The save then fails, and
  // nothing is read from behind them.
  EXPECT_NE(prepareFolders("Velmora"), 0u);
  EXPECT_FALSE(saveLanguageCode("CHT"));
  EXPECT_EQ(readLanguageSetting(), "");
}

TEST(SettingsFile, ALanguageChangeReplacesAFileOpenedToUsers) {
  ASSERT_EQ(prepareFolders("Velmora"), 0u);
  const std::string file = settingsFilePath("Velmora");
  putFile(file, "[Display]\r\nLang=ENG\r\n");
  // Even with the read-only attribute set, the save replaces the file with the new code.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(saveLanguageCode("IDS"));
  EXPECT_EQ(fileText(file), "[Display]\r\nLang=IDS\r\n");
  // Folders gone since the start are made again before the file is written.
  DeleteFileA(file.c_str());
  RemoveDirectoryA(applicationDataFolder("Velmora").c_str());
  ASSERT_TRUE(saveLanguageCode("CHS"));
  EXPECT_EQ(readLanguageSetting(), "CHS");
}

}  // namespace
