// The install routine: writes the two carried programs into the install folder and registers them
// (uninstall entry, shortcuts, settings file).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The carried programs: "BINRES" resources of the installer.
constexpr uint32_t kUninstallerResource = 21400;
constexpr uint32_t kProgramResource = 21401;

constexpr wchar_t kUninstallParentKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t kProductName[] = L"Velmora";
constexpr wchar_t kShortcutName[] = L"Nuvant Velmora";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"Nuvant Velmora ";

// A yes-or-no question to the user; true for Yes.
using AskQuestion = std::function<bool(std::u16string_view text)>;
bool askWithMessageBox(std::u16string_view text);

// Whether to install over the installation the product key's "Version" names: true without asking
// for none or one not newer than ours, else the user's answer to text 20039.
bool AskReplaceVersion(const AskQuestion& ask = askWithMessageBox);

// The text of the replace question for a stored version, in the argument order of the current
// language; empty when the language has no such text.
std::u16string replaceQuestionText(uint32_t storedVersion);

// The whole installation. 0, 1223 when cancelled, else the failing step's Windows error code; what
// was done before a failure stays. *restartRequired is always false.
uint32_t InstallProduct(bool desktopShortcut, bool autoLaunch, bool* restartRequired = nullptr);

// Writes the carried program with that resource id to path (replacing a read-only copy) and reports
// percent. 0, 1223 or the error code.
uint32_t ExtractProgram(const std::wstring& path, uint32_t resourceId, int percent);

// The uninstall entry "Velmora": every value written only when it differs. 0 or the first error.
uint32_t WriteUninstallEntry(const std::wstring& uninstallerPath, const std::wstring& programPath,
                             uint32_t sizeKiB);

// The shortcut folder\name.LNK to target, starting in target's folder, with target's icon; the folder
// is made first. 0 or the error code.
uint32_t CreateShortcut(const std::wstring& target, const std::wstring& name, const std::wstring& folder);

// (size of 21401 + size of 21400) / 1024 of this installer.
uint32_t payloadSizeKiB();
