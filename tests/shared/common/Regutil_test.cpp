// Runs in a fresh Wine prefix: the keys are real and go away with the prefix.
#include "Regutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every test works under this HKEY_LOCAL_MACHINE path; the fixture deletes its top key,
// Software\VelmoraTest, in both registry views before and after each case.
const char kBase[] = "Software\\VelmoraTest";

// The same cleanup runs at both ends, so a case that fails halfway leaves nothing for the next
// one, and the cases do not depend on the order they run in.
class Regutil : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nothing left from an earlier case, in either view.
    deleteKeyInBothViews(HKEY_LOCAL_MACHINE, "Software", "VelmoraTest");
  }
  void TearDown() override { deleteKeyInBothViews(HKEY_LOCAL_MACHINE, "Software", "VelmoraTest"); }
};

// Opens with read access in the given view. Any non-zero status counts as absent, whether the key
// is missing or the open is refused.
bool keyExists(const std::string& path, RegView view) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | static_cast<REGSAM>(view), &key) != 0) {
    return false;
  }
  // The handle is only a probe, so it is closed at once.
  RegCloseKey(key);
  return true;
}

// Signalled when a value of the key is set, whether or not its data changed.
class ValueWrites {
 public:
  // Manual-reset event that starts unsignalled, so a signal stays set until seen() resets it. The
  // constructor arms the first notification. The key handle is borrowed and never closed here.
  explicit ValueWrites(HKEY key) : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), key_(key) { arm(); }
  ~ValueWrites() { CloseHandle(event_); }
  // Waits at most 300 ms, then resets and re-arms, because one registration signals only once. A
  // write not signalled within the wait counts as none. Each call also clears any signal left by
  // an earlier write.
  bool seen() {
    const bool signalled = WaitForSingleObject(event_, 300) == WAIT_OBJECT_0;
    ResetEvent(event_);
    arm();
    return signalled;
  }

 private:
  // Asynchronous watch on last-set changes to this key's own values, not its subkeys. A failed
  // registration is a non-fatal test failure, and seen() then simply times out.
  void arm() { EXPECT_EQ(RegNotifyChangeKeyValue(key_, FALSE, REG_NOTIFY_CHANGE_LAST_SET, event_, TRUE), 0); }
  // Owned here and closed in the destructor.
  HANDLE event_;
  HKEY key_;
};

TEST_F(Regutil, WriteIfChangedLeavesEqualValuesAlone) {
  HKEY key;
  ASSERT_EQ(openOrCreateKey(HKEY_LOCAL_MACHINE, kBase, &key), 0u);
  ValueWrites writes(key);

  // The first write of a new value must reach the registry. A repeat with equal text must not, and
  // one changed character must.
  EXPECT_EQ(writeStringIfChanged(key, "DisplayName", "Velmora"), 0u);
  EXPECT_TRUE(writes.seen());
  EXPECT_EQ(writeStringIfChanged(key, "DisplayName", "Velmora"), 0u);
  EXPECT_FALSE(writes.seen());
  EXPECT_EQ(writeStringIfChanged(key, "DisplayName", "Velmorb"), 0u);
  EXPECT_TRUE(writes.seen());
  EXPECT_EQ(readStringValue(HKEY_LOCAL_MACHINE, kBase, "DisplayName"), "Velmorb");

  // Same bytes, other type: rewritten as REG_SZ.
  ASSERT_EQ(RegSetValueExA(key, "Path", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>("C:\\x"), 5), 0);
  // The result is ignored. The call drains the signal from the direct RegSetValueExA above, so the
  // next check sees only the helper's write.
  writes.seen();
  EXPECT_EQ(writeStringIfChanged(key, "Path", "C:\\x"), 0u);
  EXPECT_TRUE(writes.seen());
  uint32_t type = 0;
  std::vector<uint8_t> data;
  EXPECT_EQ(queryValue(key, "Path", kAnyRegType, &data, &type), 0u);
  EXPECT_EQ(type, static_cast<uint32_t>(REG_SZ));
  // Five bytes: the four characters of C:\x plus the terminator, unchanged. Only the type moved
  // from REG_EXPAND_SZ to REG_SZ.
  EXPECT_EQ(data.size(), 5u);

  // DWORD values follow the same rule: 1 writes, 1 again does not, and 2 writes.
  EXPECT_EQ(writeDwordIfChanged(key, "NoModify", 1), 0u);
  EXPECT_TRUE(writes.seen());
  EXPECT_EQ(writeDwordIfChanged(key, "NoModify", 1), 0u);
  EXPECT_FALSE(writes.seen());
  EXPECT_EQ(writeDwordIfChanged(key, "NoModify", 2), 0u);
  EXPECT_TRUE(writes.seen());
  EXPECT_EQ(readDwordValue(HKEY_LOCAL_MACHINE, kBase, "NoModify"), 2u);
  RegCloseKey(key);
}

TEST_F(Regutil, ReadsCheckTypeAndSize) {
  ASSERT_EQ(writeStringValue(HKEY_LOCAL_MACHINE, kBase, "Text", "1.03.02"), 0u);
  // A null text is stored as an empty string, which reads back as "" with no error below.
  ASSERT_EQ(writeStringValue(HKEY_LOCAL_MACHINE, kBase, "Empty", nullptr), 0u);
  HKEY key;
  ASSERT_EQ(openOrCreateKey(HKEY_LOCAL_MACHINE, kBase, &key), 0u);
  const uint32_t version = 10302;
  const uint64_t wide = 7;
  RegSetValueExA(key, "Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version), 4);
  // An eight-byte REG_DWORD and an unterminated REG_SZ are written directly, since the helpers
  // would not produce them. They test the readers' size and terminator handling.
  RegSetValueExA(key, "Wide", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&wide), 8);
  RegSetValueExA(key, "Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3);

  // Starts with one byte, so the checks prove queryValue empties the buffer both for an empty
  // value and on a type mismatch.
  std::vector<uint8_t> data{1};
  EXPECT_EQ(queryValue(key, "Empty", REG_SZ, &data), 0u);
  EXPECT_TRUE(data.empty());
  // Asking for REG_DWORD from a string value gives ERROR_BAD_FORMAT.
  EXPECT_EQ(queryValue(key, "Text", REG_DWORD, &data), static_cast<uint32_t>(ERROR_BAD_FORMAT));
  EXPECT_TRUE(data.empty());
  RegCloseKey(key);

  // An unterminated REG_SZ still reads as its three characters, while a DWORD read as text is
  // refused.
  struct StringCase {
    const char* name;
    std::string text;
    uint32_t error;
  } strings[] = {
      {"Text", "1.03.02", 0},
      {"Empty", "", 0},
      {"Unterminated", "abc", 0},
      {"Version", "", ERROR_BAD_FORMAT},
      {"Missing", "", ERROR_FILE_NOT_FOUND},
  };
  for (const StringCase& c : strings) {
    SCOPED_TRACE(c.name);
    // Starts at 99, so a reader that leaves the error untouched fails, including on success, where
    // 0 is expected.
    uint32_t error = 99;
    EXPECT_EQ(readStringValue(HKEY_LOCAL_MACHINE, kBase, c.name, &error), c.text);
    EXPECT_EQ(error, c.error);
  }
  // The DWORD reader checks size separately from type. Eight bytes of REG_DWORD give 0 with
  // ERROR_INVALID_DATA, and a string gives ERROR_BAD_FORMAT.
  struct DwordCase {
    const char* name;
    uint32_t value, error;
  } dwords[] = {
      {"Version", 10302, 0},
      {"Wide", 0, ERROR_INVALID_DATA},
      {"Text", 0, ERROR_BAD_FORMAT},
      {"Missing", 0, ERROR_FILE_NOT_FOUND},
  };
  for (const DwordCase& c : dwords) {
    SCOPED_TRACE(c.name);
    uint32_t error = 99;
    EXPECT_EQ(readDwordValue(HKEY_LOCAL_MACHINE, kBase, c.name, &error), c.value);
    EXPECT_EQ(error, c.error);
  }
  // A missing key, not just a missing value, also gives 0 with ERROR_FILE_NOT_FOUND. Starting the
  // error at 0 shows that the reader sets it.
  uint32_t error = 0;
  EXPECT_EQ(readDwordValue(HKEY_LOCAL_MACHINE, "Software\\VelmoraMissing", "Version", &error), 0u);
  EXPECT_EQ(error, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Regutil, ViewsAreSeparate) {
  // One value is written in each view of the same path, and each must be visible only in its own
  // view.
  ASSERT_EQ(writeStringValue(HKEY_LOCAL_MACHINE, kBase, "Own", "32", RegView::view32), 0u);
  ASSERT_EQ(writeStringValue(HKEY_LOCAL_MACHINE, kBase, "Wide", "64", RegView::view64), 0u);
  uint32_t error = 0;
  EXPECT_EQ(readStringValue(HKEY_LOCAL_MACHINE, kBase, "Own", &error, RegView::view32), "32");
  // A value missing from this view reads as "" with ERROR_FILE_NOT_FOUND, like any other missing
  // value.
  EXPECT_EQ(readStringValue(HKEY_LOCAL_MACHINE, kBase, "Own", &error, RegView::view64), "");
  EXPECT_EQ(error, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(readStringValue(HKEY_LOCAL_MACHINE, kBase, "Wide", &error, RegView::view64), "64");
  EXPECT_EQ(readStringValue(HKEY_LOCAL_MACHINE, kBase, "Wide", &error, RegView::view32), "");
  // The 32-bit programs' keys live under Wow6432Node of the 64-bit view.
  EXPECT_EQ(readStringValue(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\VelmoraTest", "Own", &error,
                            RegView::view64),
            "32");

  // Deletes both twins. A second delete of a value already gone from both views still returns 0.
  EXPECT_EQ(deleteValueInBothViews(HKEY_LOCAL_MACHINE, kBase, "Own"), 0u);
  EXPECT_EQ(deleteValueInBothViews(HKEY_LOCAL_MACHINE, kBase, "Wide"), 0u);
  EXPECT_EQ(deleteValueInBothViews(HKEY_LOCAL_MACHINE, kBase, "Wide"), 0u);  // gone already
  // Every name must now be missing in every view.
  for (RegView view : {RegView::view32, RegView::view64}) {
    for (const char* name : {"Own", "Wide"}) {
      readStringValue(HKEY_LOCAL_MACHINE, kBase, name, &error, view);
      EXPECT_EQ(error, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND)) << name;
    }
  }
  // Removes the key itself from both views and leaves its parent Software in place.
  EXPECT_EQ(deleteKeyInBothViews(HKEY_LOCAL_MACHINE, "Software", "VelmoraTest"), 0u);
  EXPECT_FALSE(keyExists(kBase, RegView::view32));
  EXPECT_FALSE(keyExists(kBase, RegView::view64));
  EXPECT_TRUE(keyExists("Software", RegView::view32));
  // Repeating the delete on keys already gone returns 0, as does deleting a value under a key that
  // does not exist.
  EXPECT_EQ(deleteKeyInBothViews(HKEY_LOCAL_MACHINE, "Software", "VelmoraTest"), 0u);
  EXPECT_EQ(deleteValueInBothViews(HKEY_LOCAL_MACHINE, "Software\\VelmoraMissing", "X"), 0u);
}

TEST_F(Regutil, DeleteKeyTreeRemovesNestedKeys) {
  // Four branches, up to three keys below Velmora, each holding a value, so the tree has both
  // subkeys and values to remove.
  const std::string app = std::string(kBase) + "\\Velmora";
  for (const char* path : {"\\a\\b\\c", "\\a\\b2", "\\a2", "\\z\\y"}) {
    ASSERT_EQ(writeStringValue(HKEY_LOCAL_MACHINE, (app + path).c_str(), "v", "x"), 0u);
  }
  // A value and a sibling key next to Velmora, both of which must survive its deletion.
  ASSERT_EQ(writeStringValue(HKEY_LOCAL_MACHINE, kBase, "Sibling", "stays"), 0u);
  ASSERT_EQ(writeStringValue(HKEY_LOCAL_MACHINE, (std::string(kBase) + "\\Other").c_str(), "v", "stays"), 0u);

  HKEY base;
  ASSERT_EQ(openOrCreateKey(HKEY_LOCAL_MACHINE, kBase, &base), 0u);
  EXPECT_EQ(deleteKeyTree(base, "Velmora"), 0u);
  EXPECT_FALSE(keyExists(app, RegView::view32));
  EXPECT_EQ(deleteKeyTree(base, "Velmora"), 0u);  // missing: no error
  // An empty or null subkey name is refused with ERROR_INVALID_PARAMETER.
  EXPECT_EQ(deleteKeyTree(base, ""), static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(deleteKeyTree(base, nullptr), static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
  RegCloseKey(base);
  EXPECT_EQ(readStringValue(HKEY_LOCAL_MACHINE, kBase, "Sibling"), "stays");
  EXPECT_TRUE(keyExists(std::string(kBase) + "\\Other", RegView::view32));
}

TEST_F(Regutil, DeleteKeyIfEmptyKeepsOtherProducts) {
  ASSERT_EQ(writeStringValue(HKEY_LOCAL_MACHINE, (std::string(kBase) + "\\NUVANT\\Other").c_str(), "v", "x"),
            0u);
  // NUVANT still has the subkey Other, so the call returns some non-zero status and leaves it in
  // place. The exact code is not checked.
  EXPECT_NE(deleteKeyIfEmpty(HKEY_LOCAL_MACHINE, kBase, "NUVANT"), 0u);
  EXPECT_TRUE(keyExists(std::string(kBase) + "\\NUVANT\\Other", RegView::view32));
  HKEY base;
  ASSERT_EQ(openOrCreateKey(HKEY_LOCAL_MACHINE, (std::string(kBase) + "\\NUVANT").c_str(), &base), 0u);
  ASSERT_EQ(deleteKeyTree(base, "Other"), 0u);
  RegCloseKey(base);
  // With no subkeys left, NUVANT is removed.
  EXPECT_EQ(deleteKeyIfEmpty(HKEY_LOCAL_MACHINE, kBase, "NUVANT"), 0u);
  EXPECT_FALSE(keyExists(std::string(kBase) + "\\NUVANT", RegView::view32));
}

// Every open, create and delete the helpers make, with the access they ask for: the tests check that
// the view reaches each of them, also the ones relative to a key handle.
struct RegCall {
  // The entry point that was called: "open", "create" or "delete".
  const char* what;
  // The subkey as passed, or empty when it was null.
  std::wstring name;
  // The access mask as passed, including any WOW64 view bit.
  REGSAM access;
};
// Shared by the three recorders below. It is cleared in RegutilCalls::SetUp and again for each
// view in the loop of the first test.
std::vector<RegCall> regCalls;

// Records the call, then forwards it to RegOpenKeyExW with the same arguments, so the helpers
// behave as they would without the hook.
LSTATUS WINAPI recordOpen(HKEY key, LPCWSTR subkey, DWORD options, REGSAM access, PHKEY result) {
  regCalls.push_back({"open", subkey ? subkey : L"", access});
  return RegOpenKeyExW(key, subkey, options, access, result);
}
LSTATUS WINAPI recordCreate(HKEY key, LPCWSTR subkey, DWORD reserved, LPWSTR cls, DWORD options,
                            REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                            LPDWORD disposition) {
  regCalls.push_back({"create", subkey ? subkey : L"", access});
  return RegCreateKeyExW(key, subkey, reserved, cls, options, access, security, result, disposition);
}
LSTATUS WINAPI recordDelete(HKEY key, LPCWSTR subkey, REGSAM access, DWORD reserved) {
  regCalls.push_back({"delete", subkey ? subkey : L"", access});
  return RegistryCalls::defaultDeleteKeyExW(key, subkey, access, reserved);
}

class RegutilCalls : public Regutil {
 protected:
  // The base cleanup runs before the hooks are installed, so it is not recorded. The whole table
  // is copied so TearDown can restore every entry.
  void SetUp() override {
    Regutil::SetUp();
    saved_ = registryCalls();
    registryCalls().openKeyExW = recordOpen;
    registryCalls().createKeyExW = recordCreate;
    registryCalls().deleteKeyExW = recordDelete;
    regCalls.clear();
  }
  void TearDown() override {
    // Restores the table before the base cleanup, so that cleanup runs on the saved functions and
    // no hook outlives the fixture.
    registryCalls() = saved_;
    Regutil::TearDown();
  }
  // The calls so far that did not name exactly the view (none for a good run).
  static std::vector<std::string> withoutView(RegView view) {
    // Only the two WOW64 bits are compared, and they must equal the view's REGSAM value exactly.
    // Other access bits, such as KEY_READ, do not matter.
    const REGSAM both = KEY_WOW64_32KEY | KEY_WOW64_64KEY;
    std::vector<std::string> wrong;
    for (const RegCall& c : regCalls) {
      if ((c.access & both) != static_cast<REGSAM>(view)) {
        // Names are narrowed by copying each wide unit into a char, which is enough for the ASCII
        // names these tests use.
        wrong.push_back(std::string(c.what) + " " + std::string(c.name.begin(), c.name.end()));
      }
    }
    return wrong;
  }
  RegistryCalls saved_;
};

// A tree three keys deep under Software\VelmoraTest\Tree, made directly in the view.
void makeTree(RegView view) {
  // Created with direct calls, not through the table, so building the tree records nothing.
  // RegCreateKeyExW also creates the missing keys along each path.
  for (const wchar_t* path : {L"Software\\VelmoraTest\\Tree\\a\\b", L"Software\\VelmoraTest\\Tree\\c"}) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0,
                              KEY_ALL_ACCESS | static_cast<REGSAM>(view), nullptr, &key, nullptr),
              0);
    RegCloseKey(key);
  }
}

TEST_F(RegutilCalls, TheViewReachesEveryOpenCreateAndDelete) {
  for (RegView view : {RegView::view32, RegView::view64}) {
    SCOPED_TRACE(view == RegView::view32 ? "32-bit view" : "64-bit view");
    // Cleared for each view, so the check covers only this view's calls.
    regCalls.clear();
    makeTree(view);
    HKEY base;
    ASSERT_EQ(openOrCreateKeyW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest", &base, view), 0u);
    EXPECT_EQ(writeStringValueW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest\\New", L"v", L"x", view), 0u);
    uint32_t error = 0;
    EXPECT_EQ(readStringValueW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest\\New", L"v", &error, view), L"x");
    readDwordValueW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest", L"none", &error, view);
    // The tree goes through keys opened relative to a handle: the case a view on the handle alone misses.
    EXPECT_EQ(deleteKeyTreeW(base, L"Tree", view), 0u);
    // New holds the value v but no subkeys, and is deleted: a key that has values still counts as
    // empty here.
    EXPECT_EQ(deleteKeyIfEmptyW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest", L"New", view), 0u);
    RegCloseKey(base);
    EXPECT_FALSE(keyExists(std::string(kBase) + "\\Tree", view));
    EXPECT_FALSE(keyExists(std::string(kBase) + "\\New", view));
    // Requires a minimum number of recorded calls, so the view check below cannot pass on an empty
    // record.
    EXPECT_GE(regCalls.size(), 8u);
    EXPECT_EQ(withoutView(view), std::vector<std::string>{});
  }
}

TEST_F(RegutilCalls, BothViewsLoseTheirOwnTwin) {
  makeTree(RegView::view32);
  makeTree(RegView::view64);
  EXPECT_EQ(deleteKeyInBothViewsW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest", L"Tree"), 0u);
  EXPECT_FALSE(keyExists(std::string(kBase) + "\\Tree", RegView::view32));
  EXPECT_FALSE(keyExists(std::string(kBase) + "\\Tree", RegView::view64));
  // Each twin was deleted in its own view: the deletes name both.
  int deletes32 = 0, deletes64 = 0;
  // regCalls holds only the helpers' calls since SetUp, because makeTree bypasses the recorders.
  // Each bit is counted on its own.
  for (const RegCall& c : regCalls) {
    if (std::string(c.what) != "delete") continue;
    if (c.access & KEY_WOW64_32KEY) ++deletes32;
    if (c.access & KEY_WOW64_64KEY) ++deletes64;
  }
  EXPECT_GE(deletes32, 1);
  EXPECT_GE(deletes64, 1);

  // The same for a value, and a twin missing in one view is no error.
  ASSERT_EQ(writeStringValueW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest", L"Only64", L"x", RegView::view64),
            0u);
  // Only64 exists in the 64-bit view alone, yet deleting it in both views returns 0.
  EXPECT_EQ(deleteValueInBothViewsW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest", L"Only64"), 0u);
  uint32_t error = 0;
  readStringValueW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest", L"Only64", &error, RegView::view64);
  EXPECT_EQ(error, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Regutil, TextsOutsideTheCodePageAndExactComparisons) {
  // An install folder named in Chinese, which the system code page here cannot hold.
  const std::wstring folder = L"C:\\\u7EF4\u5C14\u83AB\u62C9\u0D05\\Nuvant Velmora";
  // The uninstall command in quotes, as stored under the key below.
  const std::wstring command = L"\"" + folder + L"\\Uninstall.exe\"";
  HKEY key;
  ASSERT_EQ(openOrCreateKeyW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest\\\u7EF4", &key), 0u);
  EXPECT_EQ(writeStringIfChangedW(key, L"UninstallString", command.c_str()), 0u);
  EXPECT_EQ(writeDwordIfChanged(key, L"Version", 10302), 0u);
  {
    // Scoped so the watch's event is closed before the key handle.
    ValueWrites writes(key);
    EXPECT_EQ(writeStringIfChangedW(key, L"UninstallString", command.c_str()), 0u);
    EXPECT_EQ(writeDwordIfChanged(key, L"Version", 10302), 0u);
    // Neither the unchanged wide string nor the unchanged DWORD may cause a write.
    EXPECT_FALSE(writes.seen());
    // One character more is another value.
    EXPECT_EQ(writeStringIfChangedW(key, L"UninstallString", (command + L" ").c_str()), 0u);
    EXPECT_TRUE(writes.seen());
  }
  std::vector<uint8_t> data;
  uint32_t type = 0;
  EXPECT_EQ(queryValueW(key, L"UninstallString", REG_SZ, &data, &type), 0u);
  // For this 39-character command: (39 + 2) * 2 = 82 bytes of UTF-16.
  EXPECT_EQ(data.size(), (command.size() + 2) * sizeof(wchar_t));  // the blank and the terminator
  RegCloseKey(key);
  uint32_t error = 99;
  EXPECT_EQ(
      readStringValueW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest\\\u7EF4", L"UninstallString", &error),
      command + L" ");
  EXPECT_EQ(error, 0u);
  // The single-byte reader refuses what it cannot give unchanged.
  EXPECT_EQ(readStringValue(HKEY_LOCAL_MACHINE, "Software\\VelmoraTest\\Plain", "X", &error), "");
  ASSERT_EQ(writeStringValueW(HKEY_LOCAL_MACHINE, L"Software\\VelmoraTest", L"Folder", folder.c_str()), 0u);
  // The folder's characters do not fit the code page, so the narrow reader returns "" with
  // ERROR_NO_UNICODE_TRANSLATION rather than a lossy text.
  EXPECT_EQ(readStringValue(HKEY_LOCAL_MACHINE, kBase, "Folder", &error), "");
  EXPECT_EQ(error, static_cast<uint32_t>(ERROR_NO_UNICODE_TRANSLATION));
}

}  // namespace
