// Settings file on Windows: the all-users application data folder, folder preparation, ini file I/O.
#include <shlobj.h>
#include <windows.h>

#include <vector>

#include "Appdatafolderutil.h"
#include "Appsetupiniutil.h"
#include "Fileutil.h"
#include "Shellfolderutil.h"
#include "Widetextutil.h"
#include "Winmsglistutil.h"

namespace {

constexpr const char kMakerName[] = "NUVANT";
constexpr const char kProgramName[] = "Velmora";
// The settings file holds one line; anything this large is not ours to rewrite.
constexpr uint32_t kMaxSettingsFileSize = 1u << 20;

bool hasText(const char* s) { return s != nullptr && *s != 0; }

// The file's text: 0 with the text, 0 with no text for a missing file or folder, or the error.
uint32_t readTextFile(const std::wstring& file, std::string* text) {
  std::vector<uint8_t> bytes;
  uint32_t error = readWholeFileW(file.c_str(), &bytes, kMaxSettingsFileSize);
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) error = 0;
  text->assign(bytes.begin(), bytes.end());
  return error;
}

std::string readIniTextW(const std::wstring& file, const char* section, const char* key,
                         const char* defaultValue) {
  std::string value = defaultValue ? defaultValue : "";
  std::string text;
  if (!hasText(key) || file.empty() || !section || readTextFile(file, &text) != 0) return value;
  iniReadValue(text, section, key, &value);
  return value;
}

bool writeIniTextW(const std::wstring& file, const char* section, const char* key, const char* value) {
  if (file.empty() || !section || !key || !value) return false;
  std::string text, current, updated;
  if (readTextFile(file, &text) != 0) return false;
  iniReadValue(text, section, key, &current);
  if (current == value) return true;  // nothing to change: the file is not touched
  if (!iniSetValue(text, section, key, value, &updated)) return false;
  // A new file rather than writing into the old one: whatever stood at the path (a link somebody
  // put there) is gone, and the file takes the access list of its folder.
  return createNewFileW(file.c_str(), updated.data(), uint32_t(updated.size())) == 0;
}

bool asWide(const char* path, std::wstring* wide) { return hasText(path) && toWide(path, wide); }

// The eraser's settings file, in UTF-16 (the all-users folder may be named outside the code page);
// empty when the system cannot name that folder.
std::wstring programSettingsFile() {
  const std::wstring folder = appDataFolderW(commonAppDataFolderW(), L"Velmora");
  return folder.empty() ? folder : folder + L"\\Velmora.ini";
}

// The program's own folders, checked: only then is anything inside them read or written.
bool programFolderTrusted() {
  return appDataFolderTrusted(commonAppDataFolderW(), L"Velmora") == AppDataFolderState::trusted;
}

}  // namespace

std::string commonAppDataFolder() { return shellFolderPath(CSIDL_COMMON_APPDATA); }

std::string makerFolder() {
  std::string common = commonAppDataFolder();
  return common.empty() ? common : common + "\\" + kMakerName;
}

std::string applicationDataFolder(const char* name) {
  std::string maker = makerFolder();
  return maker.empty() || !hasText(name) ? std::string() : maker + "\\" + name;
}

std::string settingsFilePath(const char* name) {
  std::string folder = applicationDataFolder(name);
  return folder.empty() ? folder : folder + "\\" + name + ".ini";
}

uint32_t prepareFolders(const char* name) {
  std::wstring program;
  if (!hasText(name) || !toWide(name, &program)) return ERROR_PATH_NOT_FOUND;
  const std::wstring common = commonAppDataFolderW();
  if (common.empty()) return ERROR_PATH_NOT_FOUND;
  return prepareAppDataFolder(common, program.c_str());
}

std::string readIniText(const char* file, const char* section, const char* key, const char* defaultValue) {
  std::wstring path;
  if (!asWide(file, &path)) return defaultValue ? defaultValue : "";
  return readIniTextW(path, section, key, defaultValue);
}

bool writeIniText(const char* file, const char* section, const char* key, const char* value) {
  std::wstring path;
  return asWide(file, &path) && writeIniTextW(path, section, key, value);
}

std::string readLanguageSetting() {
  if (!programFolderTrusted()) return {};
  return readIniTextW(programSettingsFile(), "Display", "Lang", "");
}

bool saveLanguageCode(const char* code) {
  if (!hasText(code)) return false;
  // The folders may have gone since the start; made again, or refused when someone else's.
  if (prepareFolders(kProgramName) != 0) return false;
  return writeIniTextW(programSettingsFile(), "Display", "Lang", code);
}

void saveLanguageSetting() { saveLanguageCode(currentLanguageCode()); }
