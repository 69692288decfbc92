// The program start and the process services both setup programs share: command line, single
// instance, the Windows check, the install folder, closing the running eraser, cancel and progress.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Winversionutil.h"

// The product's version number, shown as 1.03.02.
constexpr int32_t kProductVersion = 10302;

constexpr const char16_t kInstallTitle[] = u"Velmora Install";
constexpr const char16_t kUninstallTitle[] = u"Velmora Uninstall";
// The eraser's application title; the trailing blank is part of it.
constexpr const char16_t kEraserTitle[] = u"Nuvant Velmora ";

constexpr uint32_t kErrorCancelled = 1223;  // ERROR_CANCELLED
// The exit code of a silent installation on a Windows the suite does not support.
constexpr uint32_t kErrorUnsupportedWindows = 1150;  // ERROR_OLD_WIN_VERSION
// The language tables could not be made (memory).
constexpr uint32_t kErrorNoLanguageTables = 8;  // ERROR_NOT_ENOUGH_MEMORY

// --- program start (plain text rules) -----------------------------------------------------------------

// The arguments of a full command line: the program name (quoted or up to the first blank) and the one
// blank that follows it are cut off; everything else stays as typed, so " /silent" keeps its blank.
std::u16string commandLineArguments(std::u16string_view commandLine);

// "/silent" in any case, nothing before or after it.
bool isSilentOption(std::u16string_view arguments);
// "/Close" exactly as written.
bool isCloseOption(std::u16string_view arguments);

// What the installer's environment check decided: supported, or refused with the Windows name for
// text 20012 ("This Windows version" for one that is too new).
struct EnvironmentVerdict {
  bool supported = false;
  bool familyPassed = false;  // the family test alone, which a silent installation asks
  const char* windowsName = nullptr;
};
EnvironmentVerdict classifyEnvironment(const WindowsVersion& version);
// Text 20012 of the current language filled with "Velmora" and the refused Windows' name; empty when
// the language has no such text.
std::u16string environmentRefusalText(const EnvironmentVerdict& verdict);

// The folder of an earlier installation from its "UninstallString" (everything before the last
// backslash of the program's path, which may be quoted and followed by arguments); empty when the
// value names no full path of a folder below a drive's root or on a share.
std::u16string folderOfUninstallString(std::u16string_view uninstallString);

// --- process services (Windows) ------------------------------------------------------------------------

// Set by Cancel, cleared by each routine at its start.
extern bool cancelRequested;
// Set by the program start: "/silent" was given.
extern bool silentMode;

// The install folder: the folder of the earlier installation its uninstall entry names (never the
// Windows folder or one below it, nor the program files or all-users application data folder itself),
// else Program Files joined with "Velmora". Computed once, then kept; empty when neither can be named.
const std::wstring& InstallFolder();
// Forgets the kept install folder (tests run several installations in one process).
void resetInstallFolder();
// Whether the kept install folder is the one an uninstall entry named.
bool installFolderFromEntry();
// The folder of this program's own file when that file is an "Uninstall.exe" in a usable folder (as
// InstallFolder takes from an entry); else empty.
std::wstring ownUninstallerFolder();

// Where the progress goes: the progress bar of a window, a test's recorder, or nowhere (silent).
using ProgressSink = std::function<void(int percent)>;
void setProgressSink(ProgressSink sink);
// Reports percent and lets waiting window messages run.
void SetProgress(int percent);

// How long a silent run asks a program that does not close before it gives up (no one can cancel it).
extern uint32_t silentCloseWaitMs;

// Closes the running eraser (its application window titled title) and waits for it, its process included
// (for a few seconds after the window), reporting progress from base to base + span. 0, 1223 when
// cancelRequested is set, or 32 (in use) when a silent run has asked for silentCloseWaitMs in vain.
uint32_t CloseRunningCopy(std::u16string_view title, int base, int span);

// Shows the error of a failed step: nothing for 0 or 1223 or in silent mode; the language text of that
// number when there is one, else the system's message text.
void showStepError(uint32_t error);

// The arguments this program was started with (commandLineArguments of the system's command line).
std::u16string programArguments();

// The program start shared by both programs: sets silentMode from the arguments; when another instance
// titled title is open, brings it to the front and returns true (end at once with exit code 0);
// otherwise sets the application title, makes the application window that others find it by, and
// returns false.
bool anotherInstanceRuns(std::u16string_view title, std::u16string_view arguments);

// "<common application data>\Velmora Delete Files.bat", the uninstaller's deferred removal; empty when
// that folder cannot be named.
std::wstring removalBatchPath();

// Waits (up to timeoutMs) until a deferred removal still running has ended, that is, its batch file
// has deleted itself: it deletes the uninstaller, which an installation made meanwhile would lose.
// A batch file still there then is deleted, so that nothing of it runs later. 0, 1223 when
// cancelRequested is set, or the error of that deletion.
uint32_t waitForPendingRemoval(uint32_t timeoutMs = 30000);

// The second uninstaller's wait ("/Close"): until no application window titled "Velmora Uninstall"
// is open and the process that had it has ended (for a few seconds after the window), sleeping
// between looks.
void waitForUninstallerToEnd();
