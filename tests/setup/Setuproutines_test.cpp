// The install and removal routines against Wine's real registry, files and shell, in a throw-away
// prefix. The carried programs are this test's own "BINRES" 21400 and 21401.
#include <windows.h>
// windows.h first: aclapi.h needs its types.
#include <aclapi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Appdatafolderutil.h"
#include "Installprocessutil.h"
#include "Regutil.h"
#include "Resourceutil.h"
#include "Setupprocessutil.h"
#include "Setuprebootactionutil.h"
#include "Shellfolderutil.h"
#include "Standinprocess.h"
#include "Uninstallprocessutil.h"
#include "Winmsglistutil.h"
#include "Winversionutil.h"

namespace {

// Uninstall entry key, relative to HKEY_LOCAL_MACHINE. SetUp deletes it in both registry views,
// and readValue reads it in the 32-bit view unless told otherwise.
const wchar_t kEntryKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";

// Each helper appends the product's fixed name to a shell folder. A change to the names the
// installer uses has to be made here too, or every existence check below misses.
std::wstring programsMenu() { return programsFolderW() + L"\\Nuvant Velmora"; }
std::wstring desktopLink() { return commonDesktopFolderW() + L"\\Nuvant Velmora.LNK"; }
std::wstring appDataFolder() { return commonAppDataFolderW() + L"\\NUVANT\\Velmora"; }
std::wstring defaultFolder() { return programFilesFolderW() + L"\\Velmora"; }

// Any failure of GetFileAttributesW counts as absent, not only a missing path. Folders and files
// both count as present.
bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string, so
// comparisons against expected bytes fail instead of throwing.
std::string fileBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The temporary stream truncates the file, writes, and closes at the end of the statement. The
// file is complete before the next line runs.
void writeFile(const std::wstring& path, const std::string& bytes) {
  std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

// Each entry's attributes are cleared before deletion so read-only files and folders can go. The
// final RemoveDirectoryW and DeleteFileW pair lets the path be a folder or a single file, which is
// how it is used for the desktop link and the batch path. A missing path makes every call fail
// quietly.
void removeTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeTree(child);
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(path.c_str());
  DeleteFileW(path.c_str());
}

// RegDeleteTreeW with a null subkey empties the opened key but leaves the key itself. The parent
// is then opened and the last path component is deleted with RegDeleteKeyExW in the same view. For
// the entry key, that parent is "...\Uninstall". A key that cannot be opened is left alone.
void deleteTree(HKEY root, const wchar_t* path, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return;
  RegDeleteTreeW(key, nullptr);
  RegCloseKey(key);
  const std::wstring full = path;
  const size_t slash = full.rfind(L'\\');
  HKEY parent = nullptr;
  if (RegOpenKeyExW(root, full.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS | view, &parent) ==
      ERROR_SUCCESS) {
    RegDeleteKeyExW(parent, full.substr(slash + 1).c_str(), view, 0);
    RegCloseKey(parent);
  }
}

// The value's type and bytes in the 32-bit view; type 0 when it is missing.
struct Value {
  DWORD type = 0;
  std::vector<uint8_t> bytes;
  // Treats the bytes as UTF-16 with one terminating unit dropped. A seven-character string stored
  // with its terminator is 16 bytes, and 16 / 2 - 1 = 7. Fewer than 2 bytes gives an empty string.
  std::wstring text() const {
    return bytes.size() < 2
               ? std::wstring()
               : std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2 - 1);
  }
  // Only a value of exactly 4 bytes is read as a DWORD. Anything else, a missing value included,
  // gives 0xFFFFFFFF, which none of the expected numbers equal.
  DWORD number() const {
    return bytes.size() == 4 ? *reinterpret_cast<const DWORD*>(bytes.data()) : 0xFFFFFFFF;
  }
};

// Two-step query: the first call passes no buffer to learn the size, and the second fills a buffer
// of that size. A missing key or value leaves type 0 and no bytes.
Value readValue(const wchar_t* keyPath, const wchar_t* name, REGSAM view = KEY_WOW64_32KEY) {
  Value value;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return value;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
    value.bytes.resize(size);
    RegQueryValueExW(key, name, nullptr, &value.type, value.bytes.data(), &size);
  } else {
    value.type = 0;
  }
  RegCloseKey(key);
  return value;
}

// Checks under HKEY_LOCAL_MACHINE only. The view is passed explicitly so callers can check the
// 32-bit and 64-bit copies separately.
bool keyExists(const wchar_t* keyPath, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Creates the key if needed, always in the 32-bit view. ASSERT_EQ in a void helper only returns
// from the helper, so the test itself carries on.
void setString(const wchar_t* keyPath, const wchar_t* name, const std::wstring& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size counts the terminator: (length + 1) * 2 bytes, which Value::text() strips again.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 DWORD((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// Same 32-bit view as setString, so the routines under test see the planted value where they read
// it.
void setNumber(const wchar_t* keyPath, const wchar_t* name, DWORD number) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
}

// Whether the access list of path has an entry that lets Users (or Everyone, or Authenticated
// Users) write, delete or change it.
bool openToUsers(const std::wstring& path) {
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // A path whose descriptor cannot be read reports false.
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                            nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool open = false;
  const WELL_KNOWN_SID_TYPE others[] = {WinBuiltinUsersSid, WinWorldSid, WinAuthenticatedUserSid};
  // Generic rights are included because an entry's mask may hold them unmapped. Any one of these
  // bits counts as being able to change the object.
  const DWORD writing = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES | DELETE |
                        WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL | FILE_DELETE_CHILD;
  // With a null list pointer the loop does not run and the result is false.
  for (DWORD i = 0; acl != nullptr && i < acl->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    // Only allow entries are weighed; deny entries are skipped. One matching allow entry is enough
    // to report true.
    if (!GetAce(acl, i, reinterpret_cast<void**>(&header)) || header->AceType != ACCESS_ALLOWED_ACE_TYPE)
      continue;
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
    if ((ace->Mask & writing) == 0) continue;
    for (WELL_KNOWN_SID_TYPE type : others) {
      // SidStart is where the SID begins inside the entry.
      if (IsWellKnownSid(&ace->SidStart, type)) open = true;
    }
  }
  // The list points into the descriptor's memory, so freeing the descriptor also releases the
  // list.
  LocalFree(descriptor);
  return open;
}

// Clears everything an installation may have left, and records the progress of the next routine.
class SetupRoutines : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The language tables are needed before any routine reports
  // progress or builds text.
  static void SetUpTestSuite() { ASSERT_TRUE(createLanguageTables()); }

  // Also called directly by the looping tests to reset between cases. Both registry views are
  // cleared because some tests assert that a key is absent from both.
  void SetUp() override {
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      deleteTree(HKEY_LOCAL_MACHINE, kEntryKey, view);
      deleteTree(HKEY_LOCAL_MACHINE, L"Software\\NUVANT", view);
    }
    removeTree(defaultFolder());
    removeTree(programsMenu());
    removeTree(desktopLink());
    removeTree(commonAppDataFolderW() + L"\\NUVANT");
    removeTree(removalBatchPath());
    // Forces the next routine to look up the install folder again instead of reusing one found
    // earlier.
    resetInstallFolder();
    // The cancel flag is shared with the routines. A previous case may have left it set.
    cancelRequested = false;
    cancelAt = -1;
    progress.clear();
    // Records every percentage. When it equals cancelAt, it raises the cancel flag, which the
    // routine acts on at its next check. The recorded values therefore show how far the routine
    // got after the cancel.
    setProgressSink([this](int percent) {
      progress.push_back(percent);
      if (percent == cancelAt) cancelRequested = true;
    });
  }
  // Drops the sink so a callback capturing this fixture is not called after the fixture is gone.
  void TearDown() override { setProgressSink({}); }

  std::vector<int> progress;
  // -1 matches none of the percentages these routines report, so by default nothing is cancelled.
  int cancelAt = -1;
};

// The install's progress sequence. 54 appears only before Windows 8, the same condition as the
// uninstall shortcut, and 85 only when a desktop shortcut is made. With a desktop shortcut on
// Windows 10 this gives 5, 50, 52, 53, 55–59, 65, 75, 80, 85, 98, 99.
std::vector<int> expectedInstallProgress(bool desktop) {
  std::vector<int> p = {5, 50, 52, 53};
  if (!isWindows8OrLater()) p.push_back(54);
  for (int v : {55, 56, 57, 58, 59, 65, 75, 80}) p.push_back(v);
  if (desktop) p.push_back(85);
  for (int v : {98, 99}) p.push_back(v);
  return p;
}

TEST_F(SetupRoutines, FreshInstallWritesProgramsEntryShortcutsAndSettings) {
  ASSERT_EQ(InstallProduct(true, false), 0u);
  EXPECT_EQ(progress, expectedInstallProgress(true));

  const std::wstring folder = defaultFolder();
  EXPECT_EQ(InstallFolder(), folder);
  // The carried programs are compared byte for byte with what was written to the folder.
  std::vector<uint8_t> program = readResourceBytes(kProgramResource);
  std::vector<uint8_t> uninstaller = readResourceBytes(kUninstallerResource);
  EXPECT_EQ(fileBytes(folder + L"\\Velmora.exe"), std::string(program.begin(), program.end()));
  EXPECT_EQ(fileBytes(folder + L"\\Uninstall.exe"), std::string(uninstaller.begin(), uninstaller.end()));

  struct Text {
    const wchar_t* name;
    std::wstring text;
  };
  const Text texts[] = {
      {L"DisplayName", L"Velmora"},
      {L"UninstallString", folder + L"\\Uninstall.exe"},
      {L"DisplayIcon", folder + L"\\Velmora.exe"},
      {L"Publisher", L"Nuvant Co., Ltd."},
      {L"DisplayVersion", L"1.03.02"},
      {L"QuietUninstallString", L"\"" + folder + L"\\Uninstall.exe\" /silent"},
  };
  for (const Text& t : texts) {
    const Value v = readValue(kEntryKey, t.name);
    EXPECT_EQ(v.type, DWORD(REG_SZ)) << t.name;
    EXPECT_EQ(v.text(), t.text);
  }
  struct Number {
    const wchar_t* name;
    DWORD number;
  };
  // EstimatedSize is the two programs' total size in bytes divided by 1024, truncated. For
  // example, 3,000,000 + 1,000,000 bytes gives 3906.
  const Number numbers[] = {{L"VersionMajor", 1},
                            {L"VersionMinor", 3},
                            {L"EstimatedSize", DWORD((program.size() + uninstaller.size()) / 1024)},
                            {L"NoModify", 1},
                            {L"NoRepair", 1}};
  for (const Number& n : numbers) {
    const Value v = readValue(kEntryKey, n.name);
    EXPECT_EQ(v.type, DWORD(REG_DWORD)) << n.name;
    EXPECT_EQ(v.number(), n.number) << n.name;
  }
  // Values the entry must not have: a missing value reads as type 0.
  for (const wchar_t* empty : {L"HelpTelephone", L"Contact", L"Readme", L"Comments", L"HelpLink",
                               L"URLInfoAbout", L"URLUpdateInfo"}) {
    EXPECT_EQ(readValue(kEntryKey, empty).type, 0u) << empty;
  }
  // The 32-bit view only, as the shipped 32-bit program writes it.
  EXPECT_FALSE(keyExists(kEntryKey, KEY_WOW64_64KEY));

  EXPECT_TRUE(exists(programsMenu() + L"\\Nuvant Velmora.LNK"));
  // The uninstall shortcut exists only before Windows 8.
  EXPECT_EQ(exists(programsMenu() + L"\\Uninstall.LNK"), !isWindows8OrLater());
  EXPECT_TRUE(exists(desktopLink()));
  EXPECT_EQ(int(appDataFolderTrusted(commonAppDataFolderW(), L"Velmora")), int(AppDataFolderState::trusted));
  const std::string settings = fileBytes(appDataFolder() + L"\\Velmora.ini");
  EXPECT_NE(settings.find("[Display]"), std::string::npos) << settings;
  // The settings file must name the language that was current during the install.
  EXPECT_NE(settings.find(std::string("Lang=") + currentLanguageCode()), std::string::npos) << settings;

  // Nothing the installation made is open to a standard user.
  // Wine keeps no access list of its own: it shows SYSTEM, the owner and Everyone as the file's Unix
  // mode gives them, and a grant to Users leaves no trace, so this only bites on Windows.
  for (const std::wstring& path :
       {folder, folder + L"\\Velmora.exe", folder + L"\\Uninstall.exe", programsMenu(),
        programsMenu() + L"\\Nuvant Velmora.LNK", desktopLink(), commonAppDataFolderW() + L"\\NUVANT",
        appDataFolder(), appDataFolder() + L"\\Velmora.ini"}) {
    // Each path in the list is checked, and a failure prints the path narrowed to char.
    EXPECT_FALSE(openToUsers(path)) << std::string(path.begin(), path.end());
  }
}

TEST_F(SetupRoutines, WithoutDesktopShortcutThereIsNoneAndNo85) {
  ASSERT_EQ(InstallProduct(false, false), 0u);
  EXPECT_EQ(progress, expectedInstallProgress(false));
  EXPECT_FALSE(exists(desktopLink()));
}

TEST_F(SetupRoutines, SecondInstallReplacesReadOnlyFilesAndRebuildsTheEntry) {
  ASSERT_EQ(InstallProduct(true, false), 0u);
  const std::wstring program = defaultFolder() + L"\\Velmora.exe";
  // Different contents plus the read-only attribute prove the second install overwrote the file
  // rather than skipping it.
  writeFile(program, "an older eraser");
  SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_READONLY);
  // An unknown value in the entry shows whether the entry is rebuilt from scratch or merged into.
  setString(kEntryKey, L"Stale", L"left by an older installer");
  resetInstallFolder();
  progress.clear();
  // On failure the last reported percentage shows the step that failed.
  ASSERT_EQ(InstallProduct(true, false), 0u) << progress.back();
  std::vector<uint8_t> payload = readResourceBytes(kProgramResource);
  EXPECT_EQ(fileBytes(program), std::string(payload.begin(), payload.end()));
  EXPECT_EQ(readValue(kEntryKey, L"Stale").type, 0u);
  // One shortcut of each, no copies.
  int links = 0;
  WIN32_FIND_DATAW entry;
  // Counts only .LNK files in the menu folder; duplicates from the second install would raise the
  // count.
  HANDLE find = FindFirstFileW((programsMenu() + L"\\*.LNK").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do ++links;
    while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  EXPECT_EQ(links, isWindows8OrLater() ? 1 : 2);
}

TEST_F(SetupRoutines, EarlierInstallationInAChineseFolderIsReusedAndRemoved) {
  // A folder name outside ASCII checks that wide paths survive the whole routine.
  const std::wstring folder = L"C:\\\u5de5\u5177\\\u901f\u5ea6";
  removeTree(L"C:\\\u5de5\u5177");
  // Only UninstallString is planted. The install folder must be taken from the directory part of
  // that path.
  setString(kEntryKey, L"UninstallString", folder + L"\\Uninstall.exe");
  ASSERT_EQ(InstallProduct(true, false), 0u);
  EXPECT_EQ(InstallFolder(), folder);
  EXPECT_TRUE(exists(folder + L"\\Velmora.exe"));
  EXPECT_TRUE(exists(folder + L"\\Uninstall.exe"));
  EXPECT_EQ(readValue(kEntryKey, L"UninstallString").text(), folder + L"\\Uninstall.exe");
  // Reusing the earlier folder means the default one is never created.
  EXPECT_FALSE(exists(defaultFolder()));
  // Made by the installation below C:\, which on Windows lets every signed-in user write: the folder
  // of the programs gets its own list instead of that one.
  EXPECT_FALSE(openToUsers(folder));
  EXPECT_FALSE(openToUsers(folder + L"\\Velmora.exe"));

  // Reset so the removal looks up the folder again from the entry the install just wrote.
  resetInstallFolder();
  ASSERT_EQ(UninstallProduct(), 0u);
  EXPECT_EQ(InstallFolder(), folder);
  EXPECT_FALSE(exists(folder + L"\\Velmora.exe"));
  // Uninstall.exe stays because the removal batch file deletes it after this process ends.
  EXPECT_TRUE(exists(folder + L"\\Uninstall.exe"));  // the batch file's part
  // Cleans up the top-level folder, which SetUp does not know about.
  removeTree(L"C:\\\u5de5\u5177");
}

TEST_F(SetupRoutines, CancelStopsAtTheNextStepAndKeepsWhatWasDone) {
  struct Case {
    int cancelAt, lastProgress;
    bool uninstaller, entry, program;
  };
  // cancelAt is the percentage whose report raises Cancel, and lastProgress is the last percentage
  // recorded. The three flags say which of the uninstaller, the entry and the program exist
  // afterwards.
  const Case cases[] = {
      {5, 50, false, false, false},  // during the close wait's report: the extraction does not begin
      {52, 52, true, false, false},  // after the uninstaller: the entry is not written
      {65, 65, true, true, false},   // after the language pass: the eraser is not written
      {80, 80, true, true, true},    // after the program shortcut: no desktop shortcut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancelAt);
    // Resets the registry, files, flag and sink before each case; the fixture only runs SetUp once
    // on its own.
    SetUp();
    cancelAt = c.cancelAt;
    EXPECT_EQ(InstallProduct(true, false), kErrorCancelled);
    EXPECT_EQ(progress.back(), c.lastProgress);
    EXPECT_EQ(exists(defaultFolder() + L"\\Uninstall.exe"), c.uninstaller);
    EXPECT_EQ(readValue(kEntryKey, L"DisplayName").type != 0, c.entry);
    EXPECT_EQ(exists(defaultFolder() + L"\\Velmora.exe"), c.program);
    // No case gets past 80, and the desktop shortcut is the 85 step, so the shortcut is absent in
    // every case.
    EXPECT_FALSE(exists(desktopLink()));
  }
}

TEST_F(SetupRoutines, FileInTheWayOfTheInstallFolderFailsWithItsCode) {
  writeFile(defaultFolder(), "not a folder");
  const uint32_t result = InstallProduct(true, false);
  // 80 and 183 are the Win32 "file exists" and "already exists" codes. Either one passes.
  EXPECT_TRUE(result == 80u || result == 183u) << result;
  // Fails right after the 50 report. The file is left as it was, and no entry is written.
  EXPECT_EQ(progress, (std::vector<int>{5, 50}));
  EXPECT_EQ(fileBytes(defaultFolder()), "not a folder");
  EXPECT_EQ(readValue(kEntryKey, L"DisplayName").type, 0u);
}

// The values the entry's writes name, in order, and the view of every key they open.
std::vector<std::wstring> gWritten;
std::vector<REGSAM> gOpenViews;
LSTATUS WINAPI recordSetValue(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                              DWORD size) {
  gWritten.push_back(name ? name : L"");
  return RegSetValueExW(key, name, reserved, type, data, size);
}
LSTATUS WINAPI recordOpen(HKEY root, LPCWSTR subkey, DWORD options, REGSAM access, PHKEY key) {
  // Keeps only the view bits of the requested access, so other rights do not affect the
  // comparison.
  gOpenViews.push_back(access & (KEY_WOW64_32KEY | KEY_WOW64_64KEY));
  return RegOpenKeyExW(root, subkey, options, access, key);
}
LSTATUS WINAPI recordCreate(HKEY root, LPCWSTR subkey, DWORD reserved, LPWSTR cls, DWORD options,
                            REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD disposition) {
  gOpenViews.push_back(access & (KEY_WOW64_32KEY | KEY_WOW64_64KEY));
  return RegCreateKeyExW(root, subkey, reserved, cls, options, access, security, key, disposition);
}

TEST_F(SetupRoutines, EntryValuesAreWrittenInTheirOrderOnlyWhenChangedInThe32BitView) {
  // The hooks are restored before any check so they never outlive this test, even if an
  // expectation fails.
  const RegistryCalls saved = registryCalls();
  registryCalls().setValueExW = recordSetValue;
  registryCalls().openKeyExW = recordOpen;
  registryCalls().createKeyExW = recordCreate;
  gWritten.clear();
  gOpenViews.clear();
  // 6569 is read back from the real registry at the end, which proves the recorded writes also
  // reached it.
  const uint32_t first = WriteUninstallEntry(L"C:\\V\\Uninstall.exe", L"C:\\V\\Velmora.exe", 6569);
  const std::vector<std::wstring> firstWrites = gWritten;
  gWritten.clear();
  // Identical arguments a second time: no value has changed, so no write should be made.
  const uint32_t second = WriteUninstallEntry(L"C:\\V\\Uninstall.exe", L"C:\\V\\Velmora.exe", 6569);
  const std::vector<std::wstring> secondWrites = gWritten;
  registryCalls() = saved;

  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(firstWrites,
            (std::vector<std::wstring>{L"DisplayName", L"UninstallString", L"DisplayIcon", L"Publisher",
                                       L"DisplayVersion", L"VersionMajor", L"VersionMinor", L"EstimatedSize",
                                       L"NoModify", L"NoRepair", L"QuietUninstallString"}));
  EXPECT_TRUE(secondWrites.empty());
  ASSERT_FALSE(gOpenViews.empty());
  // Every open and create, from both calls, must use only the 32-bit view.
  for (REGSAM view : gOpenViews) EXPECT_EQ(view, REGSAM(KEY_WOW64_32KEY));
  EXPECT_EQ(readValue(kEntryKey, L"EstimatedSize").number(), 6569u);
}

TEST_F(SetupRoutines, ReplaceQuestionOnlyForANewerStoredVersion) {
  struct Case {
    int stored;  // -1: no value; -2: a value of another type
    bool asked;
  };
  // Versions are encoded as major * 10000 + minor * 100 + patch, and the running version is 10302.
  // Only stored values above it ask the question; a missing value or a string does not.
  const Case cases[] = {{-1, false},    {-2, false},   {0, false},   {10301, false},
                        {10302, false}, {10303, true}, {10500, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SetUp();
    if (c.stored == -2) setString(L"Software\\NUVANT\\Velmora", L"Version", L"10500");
    if (c.stored >= 0) setNumber(L"Software\\NUVANT\\Velmora", L"Version", DWORD(c.stored));
    // When no question is asked the result is true whatever the answer. When one is asked, the
    // result is the answer.
    for (bool answer : {true, false}) {
      std::u16string asked;
      const bool result = AskReplaceVersion([&](std::u16string_view text) {
        asked = text;
        return answer;
      });
      EXPECT_EQ(!asked.empty(), c.asked);
      EXPECT_EQ(result, c.asked ? answer : true);
    }
  }
  setNumber(L"Software\\NUVANT\\Velmora", L"Version", 10500);
  ASSERT_TRUE(selectLanguageByCode("ENG"));
  // 10500 splits into 10500 / 10000 = 1, (10500 / 100) % 100 = 5 and 0, giving 1.05.00.
  EXPECT_EQ(replaceQuestionText(10500),
            u"Velmora Version 1.05.00 is already installed. Do you want to replace Version 1.03.02 ?");
  // 4294967295 splits the same way into 429496, 72 and 95. The major part is not capped.
  EXPECT_EQ(replaceQuestionText(0xFFFFFFFFu),
            u"Velmora Version 429496.72.95 is already installed. Do you want to replace Version 1.03.02 ?");
}

TEST_F(SetupRoutines, RefusedWindowsIsNamedInText20012) {
  ASSERT_TRUE(selectLanguageByCode("ENG"));
  struct Case {
    WindowsVersionFacts facts;  // platform, major, minor, build, product type, architecture
    const char16_t* text;
  };
  // The first set of facts maps to a version the text names. The second, 10.1, maps to no name and
  // gets the generic wording.
  const Case cases[] = {
      {{2, 5, 0, 2195, 1, 0}, u"Velmora does not support Windows 2000."},
      {{2, 10, 1, 0, 1, 9}, u"Velmora does not support This Windows version."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(environmentRefusalText(classifyEnvironment(classifyWindowsVersion(c.facts))), c.text);
  }
}

TEST_F(SetupRoutines, UninstallRemovesWhatTheInstallMadeAndKeepsOthers) {
  ASSERT_EQ(InstallProduct(true, false), 0u);
  // The version value belongs to this product and must go. The sibling key under the same vendor
  // key must survive.
  setNumber(L"Software\\NUVANT\\Velmora", L"Version", 10302);
  setNumber(L"Software\\NUVANT\\Another", L"Version", 1);
  // A file the install did not make must survive, and so must the folder that holds it.
  writeFile(defaultFolder() + L"\\notes.txt", "the user's");
  resetInstallFolder();
  progress.clear();

  ASSERT_EQ(UninstallProduct(), 0u);
  // The removal's 22 progress reports in order; any added or reordered step changes this list.
  EXPECT_EQ(progress, (std::vector<int>{5,  30, 40, 41, 42, 43, 44, 45, 50, 60, 61,
                                        62, 63, 64, 65, 70, 80, 85, 90, 91, 92, 95}));
  EXPECT_FALSE(exists(defaultFolder() + L"\\Velmora.exe"));
  // Uninstall.exe is left for the batch file to delete.
  EXPECT_TRUE(exists(defaultFolder() + L"\\Uninstall.exe"));
  EXPECT_TRUE(exists(defaultFolder() + L"\\notes.txt"));
  EXPECT_FALSE(exists(programsMenu()));
  EXPECT_FALSE(exists(desktopLink()));
  EXPECT_FALSE(exists(commonAppDataFolderW() + L"\\NUVANT"));
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    EXPECT_FALSE(keyExists(kEntryKey, view));
    EXPECT_FALSE(keyExists(L"Software\\NUVANT\\Velmora", view));
  }
  EXPECT_TRUE(keyExists(L"Software\\NUVANT\\Another", KEY_WOW64_32KEY));

  // Again: nothing left to remove is no error.
  progress.clear();
  // A second removal with nothing left must still succeed.
  EXPECT_EQ(UninstallProduct(), 0u);
}

TEST_F(SetupRoutines, UninstallCancelStopsBeforeTheNextRemoval) {
  struct Case {
    int cancelAt;
    // Each flag is what must still exist after the cancel.
    bool desktopLink, programLink, program;  // what is still there
  };
  const Case cases[] = {
      {5, true, true, true},     // the close wait's report: nothing is removed
      {40, false, true, true},   // after the desktop shortcut
      {45, false, false, true},  // after the shortcuts: the eraser stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancelAt);
    SetUp();
    ASSERT_EQ(InstallProduct(true, false), 0u);
    resetInstallFolder();
    progress.clear();
    cancelAt = c.cancelAt;
    EXPECT_EQ(UninstallProduct(), kErrorCancelled);
    // The removal stops right after the report that raised Cancel, so that report is the last one
    // recorded.
    EXPECT_EQ(progress.back(), c.cancelAt);
    EXPECT_EQ(exists(desktopLink()), c.desktopLink);
    EXPECT_EQ(exists(programsMenu() + L"\\Nuvant Velmora.LNK"), c.programLink);
    EXPECT_EQ(exists(defaultFolder() + L"\\Velmora.exe"), c.program);
    // The entry is removed after all three cancel points, so it is still there in every case.
    EXPECT_TRUE(keyExists(kEntryKey, KEY_WOW64_32KEY));
  }
}

TEST_F(SetupRoutines, CloseWaitEndsWhenTheEraserClosesAndOnCancelWhenItRefuses) {
  {
    // Started with an empty argument, the process closes when asked. The final report is the third
    // argument, 5.
    StandinProcess eraser(L"");
    ASSERT_TRUE(eraser.started());
    EXPECT_EQ(CloseRunningCopy(kEraserTitle, 0, 5), 0u);
    EXPECT_TRUE(eraser.ended(5000));
    EXPECT_EQ(progress.back(), 5);
  }
  progress.clear();
  {
    StandinProcess eraser(L"refuse");
    ASSERT_TRUE(eraser.started());
    // Cancel is raised on the third report, after roughly two one-second tries, so at least 2.5 s
    // must pass.
    cancelAt = 2;
    const DWORD start = GetTickCount();
    EXPECT_EQ(CloseRunningCopy(kEraserTitle, 0, 5), kErrorCancelled);
    // About a second per try, reporting base + 0, 1, 2 ... until Cancel.
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2}));
    EXPECT_GE(GetTickCount() - start, 2500u);
    EXPECT_FALSE(eraser.ended(0));
  }
  progress.clear();
  {
    // Silent: nobody can cancel, so the wait gives up and the step fails with "in use".
    StandinProcess eraser(L"refuse");
    ASSERT_TRUE(eraser.started());
    cancelAt = -1;
    cancelRequested = false;
    // In silent mode nobody can cancel, so the wait is capped by silentCloseWaitMs instead.
    silentMode = true;
    silentCloseWaitMs = 2000;
    const DWORD start = GetTickCount();
    const uint32_t result = CloseRunningCopy(kEraserTitle, 0, 5);
    const DWORD waited = GetTickCount() - start;
    // Both globals are restored before the checks, so a failing check cannot leave later tests
    // silent.
    silentMode = false;
    silentCloseWaitMs = 60000;
    EXPECT_EQ(result, uint32_t(ERROR_SHARING_VIOLATION));
    EXPECT_GE(waited, 2000u);
    EXPECT_LT(waited, 5000u);
    EXPECT_FALSE(eraser.ended(0));
  }
}

// A program whose window has gone may still hold its file for a while; the file is written or
// deleted next, which Windows refuses until the process has ended.
TEST_F(SetupRoutines, CloseWaitsEndOnlyWithTheProcessNotWithItsWindow) {
  {
    StandinProcess eraser(L"linger");
    ASSERT_TRUE(eraser.started());
    // With "linger" the window goes before the process ends. An ended process right after the
    // return proves the wait followed the process.
    EXPECT_EQ(CloseRunningCopy(kEraserTitle, 0, 5), 0u);
    EXPECT_TRUE(eraser.ended(0));
  }
  {
    StandinProcess uninstaller(L"linger", L"Velmora Uninstall", L"300");
    ASSERT_TRUE(uninstaller.started());
    // The same rule for the wait on the uninstaller, started with its own window title.
    waitForUninstallerToEnd();
    EXPECT_TRUE(uninstaller.ended(0));
  }
}

// "Remove, then install" at once: the removal's batch file still runs and would delete the new
// uninstaller. The installation waits for it; one that does not end is stopped by deleting it.
TEST_F(SetupRoutines, InstallWaitsForARemovalStillRunning) {
  const std::wstring batch = removalBatchPath();
  writeFile(batch, "rem still running\r\n");
  // Deleting the batch after 1.5 s marks the removal as finished. The install must not return
  // before then, and 1400 ms leaves slack for tick granularity.
  std::thread removal([&batch] {
    Sleep(1500);
    DeleteFileW(batch.c_str());
  });
  const DWORD start = GetTickCount();
  EXPECT_EQ(InstallProduct(true, false), 0u);
  removal.join();
  EXPECT_GE(GetTickCount() - start, 1400u);
  EXPECT_TRUE(exists(defaultFolder() + L"\\Uninstall.exe"));

  // Stuck: deleted after the wait. Cancelled: left. A folder: no batch, no wait.
  writeFile(batch, "rem stuck\r\n");
  // A batch that never goes away is deleted once the 300 ms limit passes, and the wait still
  // succeeds.
  EXPECT_EQ(waitForPendingRemoval(300), 0u);
  EXPECT_FALSE(exists(batch));
  writeFile(batch, "rem stuck\r\n");
  cancelRequested = true;
  // Cancel ends the wait with the cancel code and leaves the batch where it is.
  EXPECT_EQ(waitForPendingRemoval(300), kErrorCancelled);
  EXPECT_TRUE(exists(batch));
  cancelRequested = false;
  DeleteFileW(batch.c_str());
  // A folder at the batch path is not a pending removal. The wait returns at once, well under its
  // 3000 ms limit, and the folder is kept.
  ASSERT_TRUE(CreateDirectoryW(batch.c_str(), nullptr));
  const DWORD folderStart = GetTickCount();
  EXPECT_EQ(waitForPendingRemoval(3000), 0u);
  EXPECT_LT(GetTickCount() - folderStart, 1000u);
  EXPECT_TRUE(exists(batch));
  RemoveDirectoryW(batch.c_str());
}

TEST_F(SetupRoutines, RemovalBatchIsMadeNewWithTheFourLines) {
  const std::wstring path = removalBatchPath();
  // Planted beforehand, read-only: it goes, and the batch is a new file.
  writeFile(path, "echo planted\r\n");
  // A read-only planted file must still be replaced; a new file also gets a new access list.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_EQ(WriteRemovalBatch(path), 0u);
  const std::wstring folder = defaultFolder();
  // Narrowing one character at a time matches the file only when the paths are ASCII, as the
  // default folder and batch path are here.
  const std::string narrowFolder(folder.begin(), folder.end());
  const std::string narrowPath(path.begin(), path.end());
  // Four lines: run the uninstaller with /Close, delete it, remove the folder, and finally delete
  // the batch itself.
  EXPECT_EQ(fileBytes(path), "\"" + narrowFolder + "\\Uninstall.exe\" /Close\r\n" + "del \"" + narrowFolder +
                                 "\\Uninstall.exe\"\r\n" + "rd \"" + narrowFolder + "\"\r\n" + "del \"" +
                                 narrowPath + "\"\r\n");
  EXPECT_FALSE(openToUsers(path));
}

}  // namespace
