#include "Shortcututil.h"

#include <windows.h>
// windows.h first: the shell headers need its types.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>

#include "Syshelptest.h"

namespace {

const char kTargetFolder[] = "C:\\VelmoraShortcutTest";
const char kTarget[] = "C:\\VelmoraShortcutTest\\Velmora.exe";

struct LinkFields {
  std::wstring path, folder, arguments, icon;
  int iconIndex = -1, show = -1;
};

bool readLink(const std::wstring& linkPath, LinkFields* out) {
  CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  bool ok = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(linkPath.c_str(), STGM_READ))) {
        wchar_t text[MAX_PATH];
        link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
        out->path = text;
        link->GetWorkingDirectory(text, MAX_PATH);
        out->folder = text;
        link->GetArguments(text, MAX_PATH);
        out->arguments = text;
        link->GetIconLocation(text, MAX_PATH, &out->iconIndex);
        out->icon = text;
        link->GetShowCmd(&out->show);
        ok = true;
      }
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return ok;
}

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Writes the link where VELMORA_LNK_OUT says (a folder the lnkinfo check reads), else into a scratch folder.
TEST(Shortcututil, CreatesLinkToProgram) {
  CreateDirectoryA(kTargetFolder, nullptr);
  makeFile(kTarget, "MZ");
  ScratchFolder scratch;
  const char* out = std::getenv("VELMORA_LNK_OUT");
  const std::string linkPath =
      (out != nullptr && *out != 0 ? std::string(out) : scratch.path()) + "\\Velmora.LNK";

  ASSERT_EQ(createShortcut(wide(linkPath).c_str(), kTarget, kTargetFolder, nullptr), 0u);
  LinkFields fields;
  ASSERT_TRUE(readLink(wide(linkPath), &fields));
  EXPECT_EQ(fields.path, wide(kTarget));
  EXPECT_EQ(fields.folder, wide(kTargetFolder));
  EXPECT_EQ(fields.arguments, L"");
  EXPECT_EQ(fields.icon, wide(kTarget));
  EXPECT_EQ(fields.iconIndex, 0);
  EXPECT_EQ(fields.show, SW_SHOWNORMAL);

  // Saving again replaces it, with arguments this time.
  ASSERT_EQ(createShortcut(wide(linkPath).c_str(), kTarget, kTargetFolder, "/silent"), 0u);
  ASSERT_TRUE(readLink(wide(linkPath), &fields));
  EXPECT_EQ(fields.arguments, L"/silent");
  if (out == nullptr) {
    DeleteFileA(kTarget);
    RemoveDirectoryA(kTargetFolder);
  }
}

TEST(Shortcututil, FailuresAreResultCodes) {
  ScratchFolder scratch;
  const std::wstring inMissingFolder = wide(scratch / "missing\\Velmora.LNK");
  EXPECT_NE(createShortcut(inMissingFolder.c_str(), kTarget, kTargetFolder, nullptr), 0u);
  EXPECT_FALSE(fileExists(scratch / "missing\\Velmora.LNK"));
  EXPECT_EQ(createShortcut(nullptr, kTarget, nullptr, nullptr), static_cast<uint32_t>(E_INVALIDARG));
  EXPECT_EQ(createShortcut(L"", kTarget, nullptr, nullptr), static_cast<uint32_t>(E_INVALIDARG));
}

// Every text in UTF-16, with names outside the system code page (link, working folder, icon), and an
// icon from another file. Written where VELMORA_LNK_OUT says too, for the lnkinfo check. The target
// stays in the code page here: Wine's shell link stores the target path and its shell items in the
// code page only (Windows stores them in UTF-16 as well).
TEST(Shortcututil, WideLinkWithItsOwnIcon) {
  const std::wstring folder = L"C:\\VelmoraShortcutTest\\\u7EF4\u5C14\u83AB\u62C9";
  const std::wstring target = L"C:\\VelmoraShortcutTest\\Velmora.exe";
  const std::wstring icon = folder + L"\\Uninstall.exe";
  CreateDirectoryA(kTargetFolder, nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const std::wstring& program : {target, icon}) {
    HANDLE file = CreateFileW(program.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  ScratchFolder scratch;
  const char* out = std::getenv("VELMORA_LNK_OUT");
  const std::wstring linkFolder = wide(out != nullptr && *out != 0 ? std::string(out) : scratch.path());
  const std::wstring linkPath = linkFolder + L"\\\u7EF4 Velmora.LNK";

  ASSERT_EQ(createShortcutW(linkPath.c_str(), target.c_str(), folder.c_str(), L"/silent", icon.c_str()), 0u);
  LinkFields fields;
  ASSERT_TRUE(readLink(linkPath, &fields));
  EXPECT_EQ(fields.path, target);
  EXPECT_EQ(fields.folder, folder);
  EXPECT_EQ(fields.arguments, L"/silent");
  EXPECT_EQ(fields.icon, icon);
  EXPECT_EQ(fields.iconIndex, 0);
  EXPECT_EQ(fields.show, SW_SHOWNORMAL);
  // Without an icon file the target's own; without a target nothing is saved.
  ASSERT_EQ(createShortcutW(linkPath.c_str(), target.c_str(), nullptr, nullptr, nullptr), 0u);
  ASSERT_TRUE(readLink(linkPath, &fields));
  EXPECT_EQ(fields.icon, target);
  EXPECT_EQ(fields.folder, L"");
  EXPECT_EQ(createShortcutW(linkPath.c_str(), L"", nullptr, nullptr, nullptr),
            static_cast<uint32_t>(E_INVALIDARG));
  if (out == nullptr) {
    DeleteFileW(icon.c_str());
    RemoveDirectoryW(folder.c_str());
  }
  // Rewritten for the lnkinfo check with every field.
  if (out != nullptr) {
    ASSERT_EQ(createShortcutW(linkPath.c_str(), target.c_str(), folder.c_str(), L"/silent", icon.c_str()),
              0u);
  }
}

}  // namespace
