// The DLL search of a program after restrictDllSearch: a DLL beside the program or in the current
// folder is not found by name. Its own program: the restriction holds for the whole process.
#include <windows.h>
// windows.h first.
#include <gtest/gtest.h>

#include <string>

#include "Winfuncutil.h"

namespace {

std::wstring programFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

TEST(Dllsearch, PlantedDllsAreNotLoadedByName) {
  const std::wstring beside = programFolder() + L"\\velmora_planted.dll";
  ASSERT_NE(GetFileAttributesW(beside.c_str()), INVALID_FILE_ATTRIBUTES) << "the planted DLL was not built";
  // The current folder holds a copy under another name.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring current = std::wstring(temp) + L"dllsearch-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(current.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(beside.c_str(), (current + L"\\velmora_planted_cwd.dll").c_str(), FALSE));
  ASSERT_TRUE(SetCurrentDirectoryW(current.c_str()));

  EXPECT_TRUE(restrictDllSearch());
  EXPECT_EQ(LoadLibraryW(L"velmora_planted.dll"), nullptr);
  EXPECT_EQ(LoadLibraryW(L"velmora_planted_cwd.dll"), nullptr);
  // The DLL itself loads by its full path: only the search keeps it out.
  HMODULE byPath = LoadLibraryW(beside.c_str());
  EXPECT_NE(byPath, nullptr);
  if (byPath != nullptr) FreeLibrary(byPath);
  // System DLLs are still found, and the run-time bound ones come from the system folder.
  EXPECT_NE(LoadLibraryW(L"version.dll"), nullptr);
  HMODULE version = loadSystemModule("version.dll");
  ASSERT_NE(version, nullptr);
  wchar_t path[MAX_PATH], system[MAX_PATH];
  GetModuleFileNameW(version, path, MAX_PATH);
  GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(_wcsnicmp(path, system, wcslen(system)), 0) << "loaded from elsewhere";
  EXPECT_EQ(loadSystemModule("velmora_planted.dll"), nullptr);

  SetCurrentDirectoryW(temp);
  DeleteFileW((current + L"\\velmora_planted_cwd.dll").c_str());
  RemoveDirectoryW(current.c_str());
}

}  // namespace
