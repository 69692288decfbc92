/*
 * Implements the registry helpers of Regutil.h. Every system call goes through the replaceable
 * registryCalls() table, and every open, create and delete ORs the RegView flag into its access
 * mask. The UTF-16 functions do the work. The single-byte ones convert their names through Wide
 * and forward, returning ERROR_INVALID_NAME when a name cannot be converted. The write-if-changed
 * helpers read the stored value with queryValueW and compare before they set it. deleteKeyTreeW
 * removes subkeys depth first, and the both-views helpers run one action in the 64-bit view and
 * then in the 32-bit view through inBothViews.
 */
#include <cstring>
#include <cwchar>

#include "Regutil.h"
#include "Widetextutil.h"
#include "Winfuncutil.h"

namespace {

// The view is a KEY_WOW64_* flag, so it is ORed into the access mask; KEY_ALL_ACCESS becomes
// KEY_ALL_ACCESS | KEY_WOW64_32KEY for view32.
REGSAM withView(REGSAM access, RegView view) { return access | static_cast<REGSAM>(view); }

// Entries are read from the table at each call, so a test's replacement made before a call is the
// one used.
const RegistryCalls& calls() { return registryCalls(); }

// The bytes a REG_SZ of the text holds: with its terminator; none for no text.
DWORD stringDataSize(const wchar_t* text) {
  // L"ab" gives (2 + 1) * 2 = 6 bytes, L"" gives 2, and null gives 0.
  return text != nullptr ? static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t)) : 0;
}

// Any read failure, including a missing value or another type, counts as "not equal", so the
// caller writes. Two sizes of 0 are equal without memcmp, which avoids passing an empty vector's
// data.
bool storedEquals(HKEY key, const wchar_t* name, uint32_t type, const void* bytes, DWORD size) {
  std::vector<uint8_t> stored;
  if (queryValueW(key, name, type, &stored) != 0 || stored.size() != size) return false;
  return size == 0 || std::memcmp(stored.data(), bytes, size) == 0;
}

uint32_t setValue(HKEY key, const wchar_t* name, DWORD type, const void* bytes, DWORD size) {
  return calls().setValueExW(key, name, 0, type, static_cast<const BYTE*>(bytes), size);
}

using ViewAction = uint32_t (*)(HKEY key, const wchar_t* name, RegView view);

// The 64-bit view is handled first, then the 32-bit view. A parent key missing in a view
// (ERROR_FILE_NOT_FOUND) skips that view. The first non-zero result is kept, but the second view
// is still processed. For example, if the 64-bit open gives ERROR_ACCESS_DENIED and the 32-bit
// delete succeeds, the 32-bit item is gone and ERROR_ACCESS_DENIED is returned.
uint32_t inBothViews(HKEY root, const wchar_t* subkey, const wchar_t* name, ViewAction action) {
  uint32_t first = 0;
  for (RegView view : {RegView::view64, RegView::view32}) {
    HKEY key;
    uint32_t result = calls().openKeyExW(root, subkey, 0, withView(KEY_ALL_ACCESS, view), &key);
    if (result == ERROR_FILE_NOT_FOUND) continue;  // nothing of it in this view
    if (result == 0) {
      result = action(key, name, view);
      calls().closeKey(key);
    }
    if (first == 0) first = result;
  }
  return first;
}

// A value that is already missing counts as deleted.
uint32_t deleteValueIn(HKEY key, const wchar_t* name, RegView) {
  const LONG result = calls().deleteValueW(key, name);
  return result == ERROR_FILE_NOT_FOUND ? 0 : result;
}

// Deletes a single key. The delete fails while the key has subkeys, which is why deleteKeyTreeW
// tries it first and empties the key otherwise.
uint32_t deleteKeyOnce(HKEY key, const wchar_t* subkey, RegView view) {
  return calls().deleteKeyExW(key, subkey, static_cast<REGSAM>(view), 0);
}

// Single-byte names in UTF-16: a null name stays null (the default value); false for bytes the system
// code page does not have.
struct Wide {
  std::wstring text;
  bool null = false;
  bool ok = true;
  // A null name stays null with ok true; a failed conversion sets ok to false.
  explicit Wide(const char* s) : null(s == nullptr), ok(s == nullptr || toWide(s, &text)) {}
  const wchar_t* get() const { return null ? nullptr : text.c_str(); }
};

}  // namespace

// The lookup runs once, in the static's initializer. If advapi32 cannot be loaded or has no
// RegDeleteKeyExW, the fallback RegDeleteKeyW ignores view and reserved. The cast goes through a
// generic function-pointer type before becoming Fn.
LSTATUS WINAPI RegistryCalls::defaultDeleteKeyExW(HKEY key, LPCWSTR subkey, REGSAM view, DWORD reserved) {
  using Fn = LSTATUS(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
  static const Fn bound = [] {
    HMODULE advapi = loadSystemModule("advapi32.dll");
    if (advapi == nullptr) return Fn(nullptr);
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(advapi, "RegDeleteKeyExW")));
  }();
  if (bound != nullptr) return bound(key, subkey, view, reserved);
  return RegDeleteKeyW(key, subkey);
}

// A single process-wide table, built on first use with the system functions as its defaults.
RegistryCalls& registryCalls() {
  static RegistryCalls table;
  return table;
}

// --- UTF-16 ----------------------------------------------------------------------------------------

uint32_t openOrCreateKeyW(HKEY root, const wchar_t* subkey, HKEY* key, RegView view) {
  *key = nullptr;
  // Any failure to open, not only a missing key, leads to a create attempt with the same access
  // and view. *key is reset first so the create does not see what the failed open left.
  if (calls().openKeyExW(root, subkey, 0, withView(KEY_ALL_ACCESS, view), key) == 0) return 0;
  *key = nullptr;
  return calls().createKeyExW(root, subkey, 0, nullptr, 0, withView(KEY_ALL_ACCESS, view), nullptr, key,
                              nullptr);
}

// Read access only, so this works on keys the caller may not change.
uint32_t openKeyForReadingW(HKEY root, const wchar_t* subkey, HKEY* key, RegView view) {
  *key = nullptr;
  return calls().openKeyExW(root, subkey, 0, withView(KEY_READ, view), key);
}

// The size is asked first and the data read second. If the value grew in between, the read gives
// ERROR_MORE_DATA and the loop asks again: a value first 8 bytes long and then 12 is retried with
// 12. After 4 such tries the result is ERROR_MORE_DATA. The type is checked after both calls
// because the value may be replaced between them, and the last resize trims a value that shrank.
uint32_t queryValueW(HKEY key, const wchar_t* name, uint32_t expectedType, std::vector<uint8_t>* data,
                     uint32_t* type) {
  data->clear();
  // The value may grow between asking its size and reading it; ask again then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD actualType = 0, size = 0;
    LONG result = calls().queryValueExW(key, name, nullptr, &actualType, nullptr, &size);
    if (result != 0) return result;
    // *type holds the real type even when the result is ERROR_BAD_FORMAT.
    if (type != nullptr) *type = actualType;
    if (expectedType != kAnyRegType && actualType != expectedType) return ERROR_BAD_FORMAT;
    // A value of size 0 succeeds with empty data.
    if (size == 0) return 0;
    data->resize(size);
    result = calls().queryValueExW(key, name, nullptr, &actualType, data->data(), &size);
    if (result == ERROR_MORE_DATA) continue;
    if (result != 0) {
      data->clear();
      return result;
    }
    if (expectedType != kAnyRegType && actualType != expectedType) {
      data->clear();
      return ERROR_BAD_FORMAT;
    }
    data->resize(size);
    return 0;
  }
  data->clear();
  return ERROR_MORE_DATA;
}

// Only REG_SZ is accepted; REG_EXPAND_SZ gives ERROR_BAD_FORMAT. Fewer than 2 bytes yield an empty
// string with *error set to 0.
std::wstring readStringValueW(HKEY root, const wchar_t* subkey, const wchar_t* name, uint32_t* error,
                              RegView view) {
  HKEY key;
  uint32_t result = openKeyForReadingW(root, subkey, &key, view);
  std::vector<uint8_t> data;
  if (result == 0) {
    result = queryValueW(key, name, REG_SZ, &data);
    calls().closeKey(key);
  }
  if (error != nullptr) *error = result;
  if (result != 0 || data.size() < sizeof(wchar_t)) return {};
  // Up to the terminator; a value stored without one still ends at its size (an odd last byte is
  // not a character).
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  // 7 bytes give 3 characters, and the odd byte is dropped. The 6 bytes of L"ab" plus terminator
  // give "ab".
  std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
  const size_t end = text.find(L'\0');
  if (end != std::wstring::npos) text.resize(end);
  return text;
}

// The value must be REG_DWORD and exactly 4 bytes, else ERROR_INVALID_DATA. Because the return is
// 0 on failure, only *error tells failure apart from a stored 0.
uint32_t readDwordValueW(HKEY root, const wchar_t* subkey, const wchar_t* name, uint32_t* error,
                         RegView view) {
  HKEY key;
  uint32_t result = openKeyForReadingW(root, subkey, &key, view);
  std::vector<uint8_t> data;
  if (result == 0) {
    result = queryValueW(key, name, REG_DWORD, &data);
    calls().closeKey(key);
  }
  if (result == 0 && data.size() != sizeof(uint32_t)) result = ERROR_INVALID_DATA;
  if (error != nullptr) *error = result;
  if (result != 0) return 0;
  uint32_t value;
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

// Creates the key when needed and always writes. A null text stores a REG_SZ of size 0.
uint32_t writeStringValueW(HKEY root, const wchar_t* subkey, const wchar_t* name, const wchar_t* text,
                           RegView view) {
  HKEY key;
  uint32_t result = openOrCreateKeyW(root, subkey, &key, view);
  if (result != 0) return result;
  result = setValue(key, name, REG_SZ, text, stringDataSize(text));
  calls().closeKey(key);
  return result;
}

// The comparison is byte for byte, terminator included: a stored value of the same text without a
// terminator differs in size and is rewritten.
uint32_t writeStringIfChangedW(HKEY key, const wchar_t* name, const wchar_t* text) {
  const DWORD size = stringDataSize(text);
  if (storedEquals(key, name, REG_SZ, text, size)) return 0;
  return setValue(key, name, REG_SZ, text, size);
}

// Only a 4-byte REG_DWORD with the same bytes counts as equal. The same number stored as another
// type, such as REG_QWORD, is overwritten as REG_DWORD.
uint32_t writeDwordIfChanged(HKEY key, const wchar_t* name, uint32_t value) {
  const DWORD data = value;
  if (storedEquals(key, name, REG_DWORD, &data, sizeof data)) return 0;
  return setValue(key, name, REG_DWORD, &data, sizeof data);
}

// A single delete is tried first. When it fails for any reason, the key is opened; a key that is
// missing then counts as deleted. Subkey 0 is deleted repeatedly, because each delete shifts the
// indexes of the rest, and then the now empty key goes.
uint32_t deleteKeyTreeW(HKEY key, const wchar_t* subkey, RegView view) {
  // An empty name would stand for the key itself: never empty a parent by accident.
  if (subkey == nullptr || *subkey == 0) return ERROR_INVALID_PARAMETER;
  if (deleteKeyOnce(key, subkey, view) == 0) return 0;
  HKEY opened;
  const LONG result = calls().openKeyExW(key, subkey, 0, withView(KEY_ALL_ACCESS, view), &opened);
  if (result == ERROR_FILE_NOT_FOUND) return 0;
  if (result != 0) return result;
  std::wstring previous;
  for (;;) {
    // 256 holds the longest key name, 255 characters, plus its terminator.
    wchar_t name[256];
    DWORD length = 256;
    // Enumeration fails when no subkeys are left (ERROR_NO_MORE_ITEMS) or on any error. The final
    // delete below then reports whether the key could go.
    if (calls().enumKeyExW(opened, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != 0) break;
    // A subkey that stays after being deleted would keep this loop going for ever.
    if (previous == name) break;
    previous = name;
    // The recursion works below the opened handle in the same view, since a handle does not carry
    // its view to keys opened under it.
    if (const uint32_t error = deleteKeyTreeW(opened, name, view)) {
      calls().closeKey(opened);
      return error;
    }
  }
  calls().closeKey(opened);
  return deleteKeyOnce(key, subkey, view);
}

// The key is deleted only when it has no subkeys; values in it do not stop the delete. Unlike the
// tree delete, a missing parent or child returns its error, not 0.
uint32_t deleteKeyIfEmptyW(HKEY root, const wchar_t* subkey, const wchar_t* name, RegView view) {
  if (name == nullptr || *name == 0) return ERROR_INVALID_PARAMETER;
  HKEY parent;
  uint32_t result = calls().openKeyExW(root, subkey, 0, withView(KEY_ALL_ACCESS, view), &parent);
  if (result != 0) return result;
  HKEY key;
  result = calls().openKeyExW(parent, name, 0, withView(KEY_READ, view), &key);
  if (result == 0) {
    DWORD subkeys = 0;
    result = calls().queryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr);
    calls().closeKey(key);
    // ERROR_DIR_NOT_EMPTY is the 145 promised by the header.
    if (result == 0 && subkeys != 0) result = ERROR_DIR_NOT_EMPTY;
    if (result == 0) result = deleteKeyOnce(parent, name, view);
  }
  calls().closeKey(parent);
  return result;
}

uint32_t deleteKeyInBothViewsW(HKEY root, const wchar_t* subkey, const wchar_t* name) {
  // Each view opens root\subkey and deletes the tree name below it. An empty name gives
  // ERROR_INVALID_PARAMETER from deleteKeyTreeW in each view where the parent exists.
  return inBothViews(root, subkey, name, deleteKeyTreeW);
}

uint32_t deleteValueInBothViewsW(HKEY root, const wchar_t* subkey, const wchar_t* name) {
  // A null name deletes the key's default value.
  return inBothViews(root, subkey, name, deleteValueIn);
}

// --- single-byte ---------------------------------------------------------------------------------

uint32_t openOrCreateKey(HKEY root, const char* subkey, HKEY* key, RegView view) {
  *key = nullptr;
  const Wide s(subkey);
  // A null subkey stays null, so root itself is opened.
  return s.ok ? openOrCreateKeyW(root, s.get(), key, view) : ERROR_INVALID_NAME;
}

uint32_t openKeyForReading(HKEY root, const char* subkey, HKEY* key, RegView view) {
  *key = nullptr;
  const Wide s(subkey);
  return s.ok ? openKeyForReadingW(root, s.get(), key, view) : ERROR_INVALID_NAME;
}

uint32_t queryValue(HKEY key, const char* name, uint32_t expectedType, std::vector<uint8_t>* data,
                    uint32_t* type) {
  data->clear();
  const Wide n(name);
  if (!n.ok) return ERROR_INVALID_NAME;
  uint32_t actualType = 0;
  // The real type is always asked for, so the text conversion below can be chosen even when the
  // caller passes no type.
  const uint32_t result = queryValueW(key, n.get(), expectedType, data, &actualType);
  if (type != nullptr) *type = actualType;
  // Non-text values and failures return as they are, raw bytes included.
  if (result != 0 || (actualType != REG_SZ && actualType != REG_EXPAND_SZ && actualType != REG_MULTI_SZ)) {
    return result;
  }
  // Texts in the system code page, as the single-byte callers read them.
  std::wstring text(data->size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data->data(), text.size() * sizeof(wchar_t));
  std::string bytes;
  if (!fromWide(text, &bytes)) {
    data->clear();
    return ERROR_NO_UNICODE_TRANSLATION;
  }
  data->assign(bytes.begin(), bytes.end());
  return 0;
}

std::string readStringValue(HKEY root, const char* subkey, const char* name, uint32_t* error, RegView view) {
  const Wide s(subkey), n(name);
  // Starting from ERROR_INVALID_NAME means a name that cannot be converted is reported without
  // touching the registry.
  uint32_t result = ERROR_INVALID_NAME;
  std::wstring text;
  if (s.ok && n.ok) text = readStringValueW(root, s.get(), n.get(), &result, view);
  std::string bytes;
  if (result == 0 && !fromWide(text, &bytes)) result = ERROR_NO_UNICODE_TRANSLATION;
  if (error != nullptr) *error = result;
  return result == 0 ? bytes : std::string();
}

uint32_t readDwordValue(HKEY root, const char* subkey, const char* name, uint32_t* error, RegView view) {
  const Wide s(subkey), n(name);
  if (!s.ok || !n.ok) {
    if (error != nullptr) *error = ERROR_INVALID_NAME;
    return 0;
  }
  return readDwordValueW(root, s.get(), n.get(), error, view);
}

uint32_t writeStringValue(HKEY root, const char* subkey, const char* name, const char* text, RegView view) {
  const Wide s(subkey), n(name), t(text);
  if (!s.ok || !n.ok || !t.ok) return ERROR_INVALID_NAME;
  // A null text stays null and is stored as a REG_SZ of size 0, as in writeStringValueW.
  return writeStringValueW(root, s.get(), n.get(), t.get(), view);
}

uint32_t writeStringIfChanged(HKEY key, const char* name, const char* text) {
  const Wide n(name), t(text);
  if (!n.ok || !t.ok) return ERROR_INVALID_NAME;
  return writeStringIfChangedW(key, n.get(), t.get());
}

uint32_t writeDwordIfChanged(HKEY key, const char* name, uint32_t value) {
  const Wide n(name);
  // n.get() is a const wchar_t*, so this calls the UTF-16 overload of the same name.
  return n.ok ? writeDwordIfChanged(key, n.get(), value) : ERROR_INVALID_NAME;
}

uint32_t deleteKeyTree(HKEY key, const char* subkey, RegView view) {
  const Wide s(subkey);
  return s.ok ? deleteKeyTreeW(key, s.get(), view) : ERROR_INVALID_NAME;
}

uint32_t deleteKeyIfEmpty(HKEY root, const char* subkey, const char* name, RegView view) {
  const Wide s(subkey), n(name);
  return s.ok && n.ok ? deleteKeyIfEmptyW(root, s.get(), n.get(), view) : ERROR_INVALID_NAME;
}

uint32_t deleteKeyInBothViews(HKEY root, const char* subkey, const char* name) {
  const Wide s(subkey), n(name);
  return s.ok && n.ok ? deleteKeyInBothViewsW(root, s.get(), n.get()) : ERROR_INVALID_NAME;
}

uint32_t deleteValueInBothViews(HKEY root, const char* subkey, const char* name) {
  const Wide s(subkey), n(name);
  return s.ok && n.ok ? deleteValueInBothViewsW(root, s.get(), n.get()) : ERROR_INVALID_NAME;
}
