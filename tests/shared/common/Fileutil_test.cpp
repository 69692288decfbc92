/*
 * Exercises the file helpers in their narrow and wide forms: building folder chains, writing and
 * reading whole files, forced removal, exclusive handles and replacing whatever occupies a path.
 * Each test works under its own ScratchFolder and builds paths with operator/. Every helper
 * returns a Win32 error code, with 0 meaning success.
 */
#include "Fileutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Syshelptest.h"

namespace {

TEST(Fileutil, CreateFolderPathMakesEveryMissingParent) {
  ScratchFolder root;
  // None of the three levels exists yet. The second call shows that a path which is already there
  // returns 0, not an already-exists error.
  const std::string deep = root / "a\\b\\c";
  EXPECT_EQ(createFolderPath(deep.c_str()), 0u);
  EXPECT_TRUE(folderExists(deep));
  EXPECT_EQ(createFolderPath(deep.c_str()), 0u);  // already there
  // A trailing backslash and forward slashes are both accepted. The checks use the backslash form
  // to show the same folders were made.
  EXPECT_EQ(createFolderPath((root / "d\\e\\").c_str()), 0u);
  EXPECT_TRUE(folderExists(root / "d\\e"));
  EXPECT_EQ(createFolderPath((root / "f/g").c_str()), 0u);
  EXPECT_TRUE(folderExists(root / "f\\g"));
}

TEST(Fileutil, CreateFolderPathRefusals) {
  ScratchFolder root;
  makeFile(root / "file", "x");
  // A file anywhere in the chain, whether at the path itself or at any parent depth, gives
  // ERROR_FILE_EXISTS. A bare name with no separator and an empty string give
  // ERROR_PATH_NOT_FOUND.
  struct Case {
    std::string path;
    uint32_t error;
  } cases[] = {
      {root / "file", ERROR_FILE_EXISTS},       // the path itself is a file
      {root / "file\\sub", ERROR_FILE_EXISTS},  // a parent is a file
      {root / "file\\sub\\deeper", ERROR_FILE_EXISTS},
      {"no-parent-here", ERROR_PATH_NOT_FOUND},  // nothing to split off
      {"", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(createFolderPath(c.path.c_str()), c.error);
  }
  // The bare-name case must not have left a folder in the current directory, and the blocking file
  // keeps its content.
  EXPECT_FALSE(folderExists("no-parent-here"));
  EXPECT_EQ(fileContent(root / "file"), "x");
}

TEST(Fileutil, EnsureFolder) {
  ScratchFolder root;
  makeFile(root / "file", "x");
  // An existing folder returns 0, a file at the path returns ERROR_FILE_EXISTS, and a missing
  // chain is created.
  EXPECT_EQ(ensureFolder(root.path().c_str()), 0u);
  EXPECT_EQ(ensureFolder((root / "file").c_str()), static_cast<uint32_t>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ensureFolder((root / "x\\y\\z").c_str()), 0u);
  EXPECT_TRUE(folderExists(root / "x\\y\\z"));
}

TEST(Fileutil, WriteWholeFileCreatesFoldersAndReadsBack) {
  ScratchFolder root;
  const std::string path = root / "NUVANT\\Velmora\\Velmora.ini";
  const std::string text = "[Display]\r\nLang=DEU\r\n";
  // The two missing parent folders are made by the write itself.
  ASSERT_EQ(writeWholeFile(path.c_str(), text.data(), static_cast<uint32_t>(text.size())), 0u);
  EXPECT_EQ(fileContent(path), text);
  // The attributes equal exactly the archive flag, so the written file carries no other attribute.
  EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  std::vector<uint8_t> back;
  EXPECT_EQ(readWholeFile(path.c_str(), &back), 0u);
  EXPECT_EQ(std::string(back.begin(), back.end()), text);

  // A shorter write truncates; nothing written leaves an empty file.
  ASSERT_EQ(writeWholeFile(path.c_str(), "ab", 2), 0u);
  EXPECT_EQ(fileContent(path), "ab");
  ASSERT_EQ(writeWholeFile(path.c_str(), nullptr, 0), 0u);
  EXPECT_TRUE(fileExists(path));
  EXPECT_EQ(fileContent(path), "");
}

TEST(Fileutil, WriteWholeFileReplacesReadOnlyFile) {
  ScratchFolder root;
  const std::string path = root / "Velmora.exe";
  makeFile(path, "old program");
  // Read-only and hidden would block a plain overwrite. The write still succeeds, and afterwards
  // only the archive flag remains.
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_EQ(writeWholeFile(path.c_str(), "new", 3), 0u);
  EXPECT_EQ(fileContent(path), "new");
  EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
}

TEST(Fileutil, WriteWholeFileFailures) {
  ScratchFolder root;
  makeFile(root / "file", "x");
  // A null path and an empty path both give ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(writeWholeFile(nullptr, "a", 1), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(writeWholeFile("", "a", 1), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
  // Its folder would have to be where a file is.
  EXPECT_EQ(writeWholeFile((root / "file\\new.txt").c_str(), "a", 1),
            static_cast<uint32_t>(ERROR_FILE_EXISTS));
  // A folder of that name is in the way.
  EXPECT_NE(writeWholeFile(root.path().c_str(), "a", 1), 0u);
  // A copy held open without sharing, like a running program.
  HANDLE held = CreateFileA((root / "file").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // Share mode 0 on the held handle makes the write fail with ERROR_SHARING_VIOLATION. The next
  // check shows the failed write left the old content in place.
  EXPECT_EQ(writeWholeFile((root / "file").c_str(), "b", 1), static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
  CloseHandle(held);
  EXPECT_EQ(fileContent(root / "file"), "x");
}

TEST(Fileutil, ReadWholeFileFailures) {
  ScratchFolder root;
  makeFile(root / "ten", "0123456789");
  std::vector<uint8_t> bytes{1, 2, 3};
  // The output vector starts with three bytes and is empty after each failure, so a failure clears
  // it.
  EXPECT_EQ(readWholeFile((root / "missing").c_str(), &bytes), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(bytes.empty());
  // The size limit is inclusive: the ten-byte file fails with a limit of 9 and reads with a limit
  // of 10.
  EXPECT_EQ(readWholeFile((root / "ten").c_str(), &bytes, 9), static_cast<uint32_t>(ERROR_FILE_TOO_LARGE));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(readWholeFile((root / "ten").c_str(), &bytes, 10), 0u);
  EXPECT_EQ(bytes.size(), 10u);
}

TEST(Fileutil, ForcedRemoval) {
  ScratchFolder root;
  const std::string file = root / "Uninstall.LNK";
  makeFile(file, "x");
  // The read-only attribute does not stop removal, and removing the now absent file again still
  // returns 0.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(removeFileForce(file.c_str()), 0u);
  EXPECT_FALSE(fileExists(file));
  EXPECT_EQ(removeFileForce(file.c_str()), 0u);  // a missing file is no error

  const std::string folder = root / "Nuvant Velmora";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  makeFile(folder + "\\kept.txt", "user's");
  // A non-empty folder is refused and its content kept. Once it is emptied, a read-only attribute
  // on the folder does not stop removal, and a repeat removal returns 0.
  EXPECT_EQ(removeFolderForce(folder.c_str()), static_cast<uint32_t>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(fileExists(folder + "\\kept.txt"));
  DeleteFileA((folder + "\\kept.txt").c_str());
  SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(removeFolderForce(folder.c_str()), 0u);
  EXPECT_FALSE(folderExists(folder));
  EXPECT_EQ(removeFolderForce(folder.c_str()), 0u);
}

TEST(Fileutil, WideFileAndBytes) {
  ScratchFolder root;
  const std::string path = root / "Velmora Delete Files.bat";
  std::wstring wide(path.begin(), path.end());
  HANDLE file = createFileWide(wide.c_str());
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The byte count written is returned, 7 here. An invalid or null handle gives 0.
  EXPECT_EQ(writeFileBytes(file, "del x\r\n", 7), 7u);
  // No sharing while it is open.
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_EQ(fileContent(path), "del x\r\n");
  EXPECT_EQ(writeFileBytes(INVALID_HANDLE_VALUE, "x", 1), 0u);
  EXPECT_EQ(writeFileBytes(nullptr, "x", 1), 0u);
}

// A folder name outside the system code page, as a Chinese user name on a German system.
const std::wstring kForeign = L"\u7EF4\u5C14\u83AB\u62C9\u0D05";

// Widens char by char, which maps correctly only for ASCII characters.
std::wstring wideOf(const std::string& path) { return std::wstring(path.begin(), path.end()); }

// Returns true only if the wide read succeeds and the bytes match the expected content exactly.
bool wideFileIs(const std::wstring& path, const std::string& content) {
  std::vector<uint8_t> bytes;
  return readWholeFileW(path.c_str(), &bytes) == 0 && std::string(bytes.begin(), bytes.end()) == content;
}

TEST(Fileutil, WidePathsOutsideTheCodePage) {
  ScratchFolder root;
  // Both folder names hold characters outside the system code page, so only the wide calls are
  // used on them.
  const std::wstring folder = wideOf(root.path()) + L"\\" + kForeign + L"\\Nuvant " + kForeign;
  const std::wstring file = folder + L"\\Velmora.exe";
  EXPECT_EQ(createFolderPathW(folder.c_str()), 0u);
  EXPECT_EQ(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(ensureFolderW(folder.c_str()), 0u);
  ASSERT_EQ(writeWholeFileW(file.c_str(), "MZ", 2), 0u);
  EXPECT_TRUE(wideFileIs(file, "MZ"));
  // A read-only copy is replaced.
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_EQ(writeWholeFileW(file.c_str(), "MZ2", 3), 0u);
  EXPECT_TRUE(wideFileIs(file, "MZ2"));
  // A file at the path gives ERROR_FILE_EXISTS. The folder cannot go while the file is inside;
  // once the file is removed (the second call is a no-op), the folder can.
  EXPECT_EQ(ensureFolderW(file.c_str()), static_cast<uint32_t>(ERROR_FILE_EXISTS));
  EXPECT_EQ(removeFolderForceW(folder.c_str()), static_cast<uint32_t>(ERROR_DIR_NOT_EMPTY));
  EXPECT_EQ(removeFileForceW(file.c_str()), 0u);
  EXPECT_EQ(removeFileForceW(file.c_str()), 0u);
  EXPECT_EQ(removeFolderForceW(folder.c_str()), 0u);
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Fileutil, RemovalReportsWhatItCouldNotDo) {
  ScratchFolder root;
  makeFile(root / "file", "x");
  ASSERT_TRUE(CreateDirectoryA((root / "folder").c_str(), nullptr));
  // Each remover refuses the other kind of entry: a folder passed to the file remover gives
  // ERROR_ACCESS_DENIED, and a file passed to the folder remover gives ERROR_DIRECTORY.
  EXPECT_EQ(removeFileForceW(wideOf(root / "folder").c_str()), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(removeFolderForceW(wideOf(root / "file").c_str()), static_cast<uint32_t>(ERROR_DIRECTORY));
  // A running program holds its file: the failure is reported, not taken for success.
  HANDLE held =
      CreateFileA((root / "file").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(removeFileForceW(wideOf(root / "file").c_str()), static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
  CloseHandle(held);
  EXPECT_TRUE(fileExists(root / "file"));
}

TEST(Fileutil, CreateNewFileReplacesWhateverWasThere) {
  ScratchFolder root;
  const std::wstring batch = wideOf(root.path()) + L"\\" + kForeign + L".bat";
  struct Case {
    const char* what;
    // Before each call, plant puts something at the path. Each case ends by removing the result,
    // so the next case starts from an empty path.
    void (*plant)(const std::wstring& path);
  } cases[] = {
      {"nothing", [](const std::wstring&) {}},
      {"a file someone made",
       [](const std::wstring& p) {
         ASSERT_EQ(writeWholeFileW(p.c_str(), "evil\r\nevil\r\nevil\r\n", 15), 0u);
       }},
      {"a read-only hidden file",
       [](const std::wstring& p) {
         ASSERT_EQ(writeWholeFileW(p.c_str(), "evil", 4), 0u);
         SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
       }},
      {"an empty folder", [](const std::wstring& p) { ASSERT_TRUE(CreateDirectoryW(p.c_str(), nullptr)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(batch);
    // In every case the result holds exactly the new bytes and only the archive flag, so a planted
    // hidden read-only file or empty folder is replaced, not written into.
    ASSERT_EQ(createNewFileW(batch.c_str(), "del x\r\n", 7), 0u);
    EXPECT_TRUE(wideFileIs(batch, "del x\r\n"));
    EXPECT_EQ(GetFileAttributesW(batch.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_EQ(removeFileForceW(batch.c_str()), 0u);
  }
}

TEST(Fileutil, CreateNewFileFailsRatherThanWriteIntoAnother) {
  ScratchFolder root;
  const std::wstring batch = wideOf(root / "Velmora Delete Files.bat");
  // Held open by its maker, without sharing deletion: it cannot be replaced, and is not written into.
  ASSERT_EQ(writeWholeFileW(batch.c_str(), "theirs", 6), 0u);
  // This handle shares read and write but not delete. The existing file can't be removed,
  // createNewFileW returns nonzero, and the old content stays.
  HANDLE held = CreateFileW(batch.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_NE(createNewFileW(batch.c_str(), "del x\r\n", 7), 0u);
  CloseHandle(held);
  EXPECT_TRUE(wideFileIs(batch, "theirs"));
  // A folder with something inside stays, and so does what is inside.
  const std::wstring folder = wideOf(root / "folder.bat");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_EQ(writeWholeFileW((folder + L"\\kept").c_str(), "k", 1), 0u);
  // A folder with content at the path gives ERROR_DIR_NOT_EMPTY and is left as it was.
  EXPECT_EQ(createNewFileW(folder.c_str(), "x", 1), static_cast<uint32_t>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(wideFileIs(folder + L"\\kept", "k"));
  // No folder to put it in.
  EXPECT_EQ(createNewFileW(wideOf(root / "missing\\x.bat").c_str(), "x", 1),
            static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
  // An empty path and a missing parent folder both give ERROR_PATH_NOT_FOUND. Unlike
  // writeWholeFile, this call does not create the parent.
  EXPECT_EQ(createNewFileW(L"", "x", 1), static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
