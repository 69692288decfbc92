// The install routine on Windows.
#include <windows.h>

#include <cstdio>

#include "Appdatafolderutil.h"
#include "Appsetupiniutil.h"
#include "Fileutil.h"
#include "Guiapplication.h"
#include "Installprocessutil.h"
#include "Msglangcreateutil.h"
#include "Regutil.h"
#include "Resourceutil.h"
#include "Securityutil.h"
#include "Setupprocessutil.h"
#include "Setupwide.h"
#include "Shellfolderutil.h"
#include "Shortcututil.h"
#include "Textformatutil.h"
#include "Winmsglistutil.h"
#include "Winversionutil.h"

namespace {

constexpr wchar_t kProductKey[] = L"Software\\NUVANT\\Velmora";
constexpr wchar_t kPublisher[] = L"Nuvant Co., Ltd.";
constexpr uint32_t kFrenchLocale = 1036;

std::wstring folderPart(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::u16string versionU16(int32_t version) { return utf16FromUtf8(versionText(version)); }

// A stored number beyond the signed range is still shown as a version, not as a negative one.
std::u16string storedVersionU16(uint32_t version) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%02u.%02u", unsigned(version / 10000), unsigned(version % 10000 / 100),
                unsigned(version % 100));
  return utf16FromUtf8(text);
}

// Steps that a cancel stops before they begin.
bool cancelled() { return cancelRequested; }

}  // namespace

bool askWithMessageBox(std::u16string_view text) {
  const std::wstring message = wideOf(text);
  const std::wstring title = wideOf(application().title());
  return MessageBoxW(nullptr, message.c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::u16string replaceQuestionText(uint32_t storedVersion) {
  const char16_t* format = lookupText(20039);
  if (format == nullptr) return {};
  const std::u16string stored = storedVersionU16(storedVersion);
  const std::u16string own = versionU16(kProductVersion);
  const std::u16string product = u"Velmora";
  const bool french =
      localeOfLanguageCode(currentLanguageCode() ? currentLanguageCode() : "") == kFrenchLocale;
  char16_t text[1024] = {};
  if (french) {
    formatWideText(text, 1024, format, {stored.c_str(), product.c_str(), own.c_str()});
  } else {
    formatWideText(text, 1024, format, {product.c_str(), stored.c_str(), own.c_str()});
  }
  return text;
}

bool AskReplaceVersion(const AskQuestion& ask) {
  uint32_t error = 0;
  const uint32_t stored =
      readDwordValueW(HKEY_LOCAL_MACHINE, kProductKey, L"Version", &error, RegView::view32);
  if (error != 0 || stored == 0 || stored <= uint32_t(kProductVersion)) return true;
  const std::u16string text = replaceQuestionText(stored);
  if (text.empty() || !ask) return true;
  return ask(text);
}

uint32_t payloadSizeKiB() {
  return (resourceBlockSize(kProgramResource) + resourceBlockSize(kUninstallerResource)) / 1024;
}

uint32_t ExtractProgram(const std::wstring& path, uint32_t resourceId, int percent) {
  if (cancelled()) return kErrorCancelled;
  ResourceBlock block;
  if (uint32_t error = findResourceBlock(nullptr, resourceId, &block)) return error;
  // Program files stay as their folder makes them: writable by administrators only.
  if (uint32_t error = writeWholeFileW(path.c_str(), block.data, block.size)) return error;
  SetProgress(percent);
  return 0;
}

uint32_t WriteUninstallEntry(const std::wstring& uninstallerPath, const std::wstring& programPath,
                             uint32_t sizeKiB) {
  HKEY key = nullptr;
  const std::wstring entry = std::wstring(kUninstallParentKey) + L"\\" + kProductName;
  if (uint32_t error = openOrCreateKeyW(HKEY_LOCAL_MACHINE, entry.c_str(), &key, RegView::view32))
    return error;
  const std::wstring version = wideOf(versionU16(kProductVersion));
  const std::wstring quiet = L"\"" + uninstallerPath + L"\" /silent";
  struct Text {
    const wchar_t* name;
    std::wstring value;
  };
  // The optional texts are empty in this release and are then not written at all.
  const Text texts[] = {
      {L"DisplayName", kProductName},
      {L"UninstallString", uninstallerPath},
      {L"DisplayIcon", programPath},
      {L"Publisher", kPublisher},
      {L"HelpTelephone", L""},
      {L"Contact", L""},
      {L"Readme", L""},
      {L"Comments", L""},
      {L"HelpLink", L""},
      {L"URLInfoAbout", L""},
      {L"URLUpdateInfo", L""},
      {L"DisplayVersion", version},
  };
  uint32_t error = 0;
  for (const Text& text : texts) {
    if (text.value.empty()) continue;
    if ((error = writeStringIfChangedW(key, text.name, text.value.c_str())) != 0) break;
  }
  struct Number {
    const char* name;
    uint32_t value;
  };
  const Number numbers[] = {
      {"VersionMajor", 1}, {"VersionMinor", 3}, {"EstimatedSize", sizeKiB}, {"NoModify", 1}, {"NoRepair", 1}};
  for (const Number& number : numbers) {
    if (error != 0) break;
    if (number.value == 0) continue;  // no size is better than a size of 0
    error = writeDwordIfChanged(key, number.name, number.value);
  }
  if (error == 0) error = writeStringIfChangedW(key, L"QuietUninstallString", quiet.c_str());
  RegCloseKey(key);
  return error;
}

uint32_t CreateShortcut(const std::wstring& target, const std::wstring& name, const std::wstring& folder) {
  if (folder.empty()) return ERROR_PATH_NOT_FOUND;
  if (uint32_t error = createFolderPathW(folder.c_str())) return error;
  const std::wstring link = folder + L"\\" + name + L".LNK";
  // A cut path would put the link somewhere else.
  if (link.size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
  const std::wstring working = folderPart(target);
  return createShortcutW(link.c_str(), target.c_str(), working.c_str(), L"", target.c_str());
}

uint32_t InstallProduct(bool desktopShortcut, bool autoLaunch, bool* restartRequired) {
  if (restartRequired != nullptr) *restartRequired = false;
  cancelRequested = false;
  const std::wstring folder = InstallFolder();
  if (folder.empty()) return ERROR_PATH_NOT_FOUND;
  const std::wstring programPath = folder + L"\\Velmora.exe";
  const std::wstring uninstallerPath = folder + L"\\Uninstall.exe";

  if (uint32_t error = CloseRunningCopy(kEraserTitle, 0, 5)) return error;
  // Run at once after an uninstaller (a deployment's "remove, then install"), the removal it left
  // behind would delete the uninstaller written next.
  if (uint32_t error = waitForPendingRemoval()) return error;
  SetProgress(50);
  // A folder we make is writable by administrators only, also where its parent lets users write; a
  // folder already there keeps its list, and a file in the way fails the next step with its error.
  createProtectedFolderW(folder);
  if (uint32_t error = ExtractProgram(uninstallerPath, kUninstallerResource, 52)) return error;

  if (cancelled()) return kErrorCancelled;
  deleteKeyInBothViewsW(HKEY_LOCAL_MACHINE, kUninstallParentKey, kProductName);
  if (uint32_t error = WriteUninstallEntry(uninstallerPath, programPath, payloadSizeKiB())) return error;
  SetProgress(53);

  if (cancelled()) return kErrorCancelled;
  // An empty shell folder is an error (CreateShortcut refuses it), never a path of the current drive.
  const std::wstring programs = programsFolderW();
  const std::wstring startMenu = programs.empty() ? std::wstring() : programs + L"\\" + kShortcutName;
  if (!isWindows8OrLater()) {
    if (uint32_t error = CreateShortcut(uninstallerPath, L"Uninstall", startMenu)) return error;
    SetProgress(54);
  }

  int percent = 55;
  SetProgress(percent);
  int tables = 0;
  for (clMsgObject* table = firstLanguageTable(); table != nullptr && tables < 10;
       table = nextLanguageTable(table), ++tables) {
    SetProgress(++percent);
  }
  SetProgress(65);

  if (uint32_t error = ExtractProgram(programPath, kProgramResource, 75)) return error;
  if (cancelled()) return kErrorCancelled;
  if (uint32_t error = CreateShortcut(programPath, kShortcutName, startMenu)) return error;
  SetProgress(80);
  if (cancelled()) return kErrorCancelled;
  if (desktopShortcut) {
    if (uint32_t error = CreateShortcut(programPath, kShortcutName, commonDesktopFolderW())) return error;
    SetProgress(85);
  }
  if (cancelled()) return kErrorCancelled;
  if (autoLaunch) {
    HKEY run = nullptr;
    if (openOrCreateKeyW(HKEY_LOCAL_MACHINE, kRunKey, &run, RegView::view32) == 0) {
      writeStringIfChangedW(run, kRunValue, (L"\"" + programPath + L"\"").c_str());
      RegCloseKey(run);
    }
    SetProgress(97);
  }

  // The settings folder gets its protected access list; a folder someone else made or redirected
  // is left alone, and the language is then not written.
  const std::wstring commonAppData = commonAppDataFolderW();
  bool trusted = false;
  if (!commonAppData.empty()) {
    trusted = prepareAppDataFolder(commonAppData, kProductName) == 0;
  }
  SetProgress(98);
  if (trusted) {
    const char* code = currentLanguageCode();
    if (code != nullptr) saveLanguageCode(code);
  }
  SetProgress(99);
  return 0;
}
