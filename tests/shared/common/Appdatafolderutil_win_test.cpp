// The application data folders on a real file system, under the prefix's all-users folder.
#include <windows.h>
// windows.h first: sddl.h needs its types.
#include <gtest/gtest.h>
#include <sddl.h>

#include <string>

#include "Appdatafolderutil.h"
#include "Fileutil.h"
#include "Shellfolderutil.h"

namespace {

// A common application data folder of its own under the temporary folder, so that cases do not
// meet each other's NUVANT.
class AppDataFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    common_ = std::wstring(temp) + L"appdata-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(counter_++);
    ASSERT_TRUE(CreateDirectoryW(common_.c_str(), nullptr));
  }
  void TearDown() override {
    DeleteFileW((common_ + L"\\NUVANT\\Velmora\\Velmora.ini").c_str());
    RemoveDirectoryW((common_ + L"\\NUVANT\\Velmora").c_str());
    DeleteFileW((common_ + L"\\NUVANT").c_str());
    RemoveDirectoryW((common_ + L"\\NUVANT").c_str());
    RemoveDirectoryW(common_.c_str());
  }
  std::wstring common_;
  static inline int counter_ = 0;
};

// The folder's access list in SDDL, or what went wrong.
std::wstring accessList(const std::wstring& path) {
  char buffer[4096];
  DWORD needed = 0;
  if (!GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, buffer, sizeof buffer, &needed))
    return L"error";
  wchar_t* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(buffer, SDDL_REVISION_1,
                                                            DACL_SECURITY_INFORMATION, &text, nullptr)) {
    return L"no text";
  }
  std::wstring result = text;
  LocalFree(text);
  return result;
}

TEST_F(AppDataFolders, PreparedFoldersAreTrustedAndClosedToUsers) {
  EXPECT_EQ(appDataFolderTrusted(common_, L"Velmora"), AppDataFolderState::makerAbsent);
  ASSERT_EQ(prepareAppDataFolder(common_, L"Velmora"), 0u);
  EXPECT_EQ(appDataFolderTrusted(common_, L"Velmora"), AppDataFolderState::trusted);
  ASSERT_EQ(prepareAppDataFolder(common_, L"Velmora"), 0u);  // again: both there
  for (const std::wstring& folder : {makerFolderW(common_), appDataFolderW(common_, L"Velmora")}) {
    // No entry lets Users (BU), Everyone (WD) or Authenticated Users (AU) write. Wine keeps no
    // access lists of its own; it shows what the Unix permissions allow.
    const std::wstring list = accessList(folder);
    SCOPED_TRACE(std::string(list.begin(), list.end()));
    EXPECT_EQ(list.find(L";FA;;;BU)"), std::wstring::npos);
    EXPECT_EQ(list.find(L";FA;;;WD)"), std::wstring::npos);
    EXPECT_EQ(list.find(L";FA;;;AU)"), std::wstring::npos);
  }
}

TEST_F(AppDataFolders, ProgramFolderIsMadeInATrustedMakerFolder) {
  ASSERT_EQ(prepareAppDataFolder(common_, L"Other"), 0u);
  EXPECT_EQ(appDataFolderTrusted(common_, L"Velmora"), AppDataFolderState::absent);
  EXPECT_EQ(prepareAppDataFolder(common_, L"Velmora"), 0u);
  EXPECT_EQ(appDataFolderTrusted(common_, L"Velmora"), AppDataFolderState::trusted);
  RemoveDirectoryW((common_ + L"\\NUVANT\\Other").c_str());
}

TEST_F(AppDataFolders, AFileInPlaceOfAFolderIsRefusedAndLeftAlone) {
  const std::wstring maker = makerFolderW(common_);
  ASSERT_EQ(writeWholeFileW(maker.c_str(), "x", 1), 0u);
  EXPECT_EQ(appDataFolderTrusted(common_, L"Velmora"), AppDataFolderState::untrusted);
  EXPECT_EQ(prepareAppDataFolder(common_, L"Velmora"), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(readWholeFileW(maker.c_str(), &bytes), 0u);
  EXPECT_EQ(bytes.size(), 1u);
}

TEST_F(AppDataFolders, NamesAndRefusals) {
  EXPECT_EQ(makerFolderW(L"C:\\ProgramData"), L"C:\\ProgramData\\NUVANT");
  EXPECT_EQ(appDataFolderW(L"C:\\ProgramData", L"Velmora"), L"C:\\ProgramData\\NUVANT\\Velmora");
  EXPECT_EQ(appDataFolderW(L"", L"Velmora"), L"");
  EXPECT_EQ(appDataFolderW(L"C:\\ProgramData", L""), L"");
  EXPECT_EQ(appDataFolderTrusted(L"", L"Velmora"), AppDataFolderState::untrusted);
  EXPECT_EQ(prepareAppDataFolder(L"", L"Velmora"), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(prepareAppDataFolder(common_, nullptr), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
